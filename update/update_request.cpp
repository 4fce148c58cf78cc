/*
 * Builds the internet session shared by the updater's requests, named after the application and
 * bounded in how long a reply may stay silent.
 */
#include "update/update_request.h"

#include "framework/text.h"
#include "framework/app.h"
#include "framework/strings.h"
#include "update/reply_rules.h"

namespace {

// The framework's default agent: the application's name.
std::wstring UpdateAgentName() {
    if (fw::WinApp* app = fw::WinApp::Current(); app && !app->m_appName.empty())
        return app->m_appName;
    std::wstring name = fw::FileNameOf(fw::ModulePath());
    // Without an application name, the module's file name minus its last extension is used; a
    // module named client.exe gives client.
    const auto dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace

std::unique_ptr<fw::InternetSession> OpenUpdateSession() {
    auto session = std::make_unique<fw::InternetSession>(UpdateAgentName(), 1);
    session->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kUpdateReceiveTimeoutMs);
    return session;
}
