// The URL of the latest navigation the login page's browser host reported.
#pragma once

#include <string>

extern std::wstring g_navigateUrl;
