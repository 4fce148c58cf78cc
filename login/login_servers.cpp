#include "login/login_servers.h"

#include "framework/strings.h"
#include "res/resource.h"
#include "update/updater.h"

#include <utility>

namespace login {
namespace {

Servers& Overrides() {
    static Servers servers;
    return servers;
}

}  // namespace

void SetServersForTesting(Servers servers) {
    Overrides() = std::move(servers);
}

std::wstring LoginPageUrl() {
    const std::wstring& page = Overrides().loginPage;
    return page.empty() ? fw::LoadResString(IDS_LOGIN_URL) : page;
}

void RunLoginUpdateCheck() {
    const std::wstring& base = Overrides().updateBase;
    if (base.empty())
        RunUpdateCheck();
    else
        RunUpdateCheck(base);
}

}  // namespace login
