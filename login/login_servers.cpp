/*
 * Chooses the login page and update server for one launcher start, a test override when one was
 * set and otherwise the built-in resource default, and runs the update check behind a busy overlay
 * on the popup.
 */
#include "login/login_servers.h"

#include "framework/strings.h"
#include "install/first_run.h"
#include "login/update_progress_overlay.h"
#include "res/resource.h"
#include "update/updater.h"

#include <utility>

namespace login {
namespace {

// A function-local static, made on first use and shared by every caller in the process.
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

void RunLoginUpdateCheck(HWND popup, const RECT& area) {
    // An update replaces the copy the chores may still be writing.
    FinishFirstRunSetup();
    UpdateProgressOverlay overlay(popup, area);
    const std::wstring& base = Overrides().updateBase;
    if (base.empty())
        RunUpdateCheck(&overlay);
    else
        RunUpdateCheck(base, &overlay);
}

}  // namespace login
