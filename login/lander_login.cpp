#include "login/lander_login.h"

#include "res/resource.h"

CLanderLogin::CLanderLogin() : fw::Dialog(IDD_LOGIN) {}

CLanderLogin::~CLanderLogin() = default;
