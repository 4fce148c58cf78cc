#include "frame/lander_dlg.h"

#include "res/resource.h"

CLander_Q5Dlg::CLander_Q5Dlg() : fw::Dialog(IDD_LANDER_Q5_DIALOG) {}
