/*
 * Defines the shared navigation URL that the header declares extern.
 */
#include "login/navigate_url.h"

std::wstring g_navigateUrl;
