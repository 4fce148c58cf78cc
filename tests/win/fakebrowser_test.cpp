// The stand-in browser engine (tools/fakebrowser) as the launcher meets it:
// embedded through OleCreate and in-place activation, driven through
// IWebBrowser2, observed through DWebBrowserEvents2 and the document's
// click events, against a platform simulator of the test's own.
#include "support/engine_host.h"
#include "support/sim_client.h"
#include "support/test_support.h"

#include "tools/fakebrowser/engine_id.h"

#include <exdispid.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using Microsoft::WRL::ComPtr;
using testing_support::EngineHost;
using testing_support::PumpUntil;
namespace sim = testing_support::sim;

namespace {

// Path of the login page on the simulator; tests join it to sim::Base().
const std::wstring kLoginPath = L"/guest/c/?gid=hyorv";
// Prefix of game addresses; a simulator target containing it means a game request actually reached
// the server.
const char kGamePrefix[] = "/play_gamecode/";

// Scans the simulator's recorded request targets for a substring, to show whether a navigation was
// fetched.
bool AnyTargetContains(const std::string& text) {
    auto targets = sim::Targets();
    return std::any_of(targets.begin(), targets.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

// Keeps only the four navigation events from the host's log, starting at index from, so download
// and title events don't disturb order checks. Passing the log size taken before an action limits
// the result to what that action caused.
std::vector<DISPID> NavigationEvents(const EngineHost& host, size_t from = 0) {
    std::vector<DISPID> ids;
    for (size_t i = from; i < host.events.size(); ++i) {
        DISPID id = host.events[i].id;
        if (id == DISPID_BEFORENAVIGATE2 || id == DISPID_NAVIGATECOMPLETE2 || id == DISPID_DOCUMENTCOMPLETE ||
            id == DISPID_NAVIGATEERROR)
            ids.push_back(id);
    }
    return ids;
}

class SimEngine : public ::testing::Test {
protected:
    // Every test gets a new host. Navigations whose URL contains play_gamecode are cancelled by
    // the host unless a test clears cancelContaining.
    void SetUp() override {
        ORV_REQUIRE_SIM();
        host = std::make_unique<EngineHost>(1000, 760);
        ASSERT_TRUE(host->Created()) << "no WebBrowser could be embedded";
        host->cancelContaining = L"play_gamecode";
    }

    // Navigates and waits for the page's DocumentComplete.
    void Load(const std::wstring& url) {
        // Recording the log size first makes WaitForEvent ignore DocumentComplete events from
        // earlier loads.
        const size_t from = host->events.size();
        ASSERT_TRUE(host->Navigate(url));
        ASSERT_TRUE(host->WaitForEvent(DISPID_DOCUMENTCOMPLETE, 15000, from)) << testing_support::Narrow(url);
        ::UpdateWindow(host->FindBrowserWindow());
    }

    // Finds the index-th element with the given tag and clicks its centre. The test fails if the
    // element or its position cannot be found.
    void ClickElement(const wchar_t* tag, long index) {
        ComPtr<IHTMLElement> element = host->Element(tag, index);
        ASSERT_TRUE(element) << testing_support::Narrow(tag) << " " << index;
        POINT pt{};
        ASSERT_TRUE(host->CentreOf(element.Get(), &pt));
        host->ClickAt(pt);
    }

    std::unique_ptr<EngineHost> host;
};

TEST_F(SimEngine, IsTheEngineCreatedAndItsPageWindowIsFound) {
    ComPtr<IUnknown> marker;
    // orvfb::kEngineMarker is queried to tell the tools/fakebrowser engine apart from the
    // platform's own WebBrowser.
    EXPECT_EQ(S_OK, host->Browser()->QueryInterface(orvfb::kEngineMarker, reinterpret_cast<void**>(marker.GetAddressOf())))
        << "Wine's own WebBrowser was created, not the stand-in engine";
    HWND page = host->FindBrowserWindow();
    ASSERT_NE(nullptr, page);
    // The page window must sit inside the host's window.
    EXPECT_TRUE(::IsChild(host->Window(), page));
}

TEST_F(SimEngine, LoginPageCompletesWithEventsInOrder) {
    const std::wstring url = sim::Base() + kLoginPath;
    Load(url);
    // Pumping 200 ms more lets any late navigation events arrive before the order is checked.
    PumpUntil([] { return false; }, 200);
    ASSERT_EQ((std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE}),
              NavigationEvents(*host));
    // Each of the three events carries exactly the requested URL and is marked top-level.
    for (const auto& e : host->events) {
        if (e.id == DISPID_BEFORENAVIGATE2 || e.id == DISPID_NAVIGATECOMPLETE2 || e.id == DISPID_DOCUMENTCOMPLETE) {
            EXPECT_EQ(url, e.url) << e.id;
            EXPECT_TRUE(e.topLevel) << e.id;
        }
    }
    BSTR location = nullptr;
    ASSERT_EQ(S_OK, host->Browser()->get_LocationURL(&location));
    EXPECT_EQ(url, std::wstring(location));
    ::SysFreeString(location);
    // The starting values are the opposite of those expected, so a getter that writes nothing
    // fails the checks.
    VARIANT_BOOL busy = VARIANT_TRUE;
    READYSTATE state = READYSTATE_UNINITIALIZED;
    host->Browser()->get_Busy(&busy);
    host->Browser()->get_ReadyState(&state);
    EXPECT_EQ(VARIANT_FALSE, busy);
    EXPECT_EQ(READYSTATE_COMPLETE, state);

    ComPtr<IDispatch> doc;
    ComPtr<IHTMLDocument2> html;
    ASSERT_EQ(S_OK, host->Browser()->get_Document(&doc));
    ASSERT_TRUE(SUCCEEDED(doc.As(&html)));
    BSTR title = nullptr;
    html->get_title(&title);
    EXPECT_EQ(L"zaro 游客登录 - Orvalia", std::wstring(title ? title : L""));
    ::SysFreeString(title);
    ComPtr<IOleInPlaceActiveObject> active;
    // The document must also expose IOleInPlaceActiveObject, which
    // EnterInAFieldSubmitsAndTabMovesTheFocus uses for TranslateAccelerator.
    EXPECT_TRUE(SUCCEEDED(doc.As(&active))) << "documents take the page's accelerators";
}

// The game URL contains play_gamecode, so the host cancels it. Only BeforeNavigate2 fires, and
// 1500 ms of pumping brings neither a completion nor a server request.
TEST_F(SimEngine, CancelledGameNavigationIsNeverFetched) {
    const std::wstring game = sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA";
    ASSERT_TRUE(host->Navigate(game));
    PumpUntil([] { return false; }, 1500);
    ASSERT_EQ(std::vector<DISPID>{DISPID_BEFORENAVIGATE2}, NavigationEvents(*host));
    EXPECT_EQ(game, host->events.front().url);
    EXPECT_FALSE(AnyTargetContains(kGamePrefix));

    // The browser is still usable afterwards.
    Load(sim::Base() + kLoginPath);
    EXPECT_TRUE(AnyTargetContains("/guest/c/"));
}

// Each row expects BeforeNavigate2 then NavigateError with the top-level URL. Simulator misses
// report 404; a closed port has no HTTP status, so any failing HRESULT is accepted.
TEST_F(SimEngine, ErrorsFireNavigateErrorAndNoCompletion) {
    struct Case {
        const char* name;
        bool refusedPort;
        const wchar_t* path;
        LONG status;  // 0: any failure HRESULT
    };
    const Case cases[] = {
        {"unknown login gid", false, L"/guest/c/?gid=nope", 404},
        {"missing download", false, L"/download/none.exe", 404},
        {"refused port", true, L"/guest/c/?gid=hyorv", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the unique_ptr destroys the previous host, so no events carry over between
        // rows.
        host = std::make_unique<EngineHost>(800, 600);  // a fresh browser per case
        const std::wstring url = c.refusedPort ? L"http://127.0.0.1:" + std::to_wstring(sim::ClosedPort()) + c.path
                                               : sim::Base() + c.path;
        ASSERT_TRUE(host->Navigate(url));
        ASSERT_TRUE(host->WaitForEvent(DISPID_NAVIGATEERROR, 15000));
        PumpUntil([] { return false; }, 300);
        ASSERT_EQ((std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATEERROR}), NavigationEvents(*host));
        const auto error = host->EventsOf(DISPID_NAVIGATEERROR).front();
        EXPECT_EQ(url, error.url);
        EXPECT_TRUE(error.topLevel);
        // A status of 0 in the table stands for any failing HRESULT.
        if (c.status) EXPECT_EQ(c.status, error.status);
        else EXPECT_TRUE(FAILED(error.status)) << std::hex << error.status;
    }
}

TEST_F(SimEngine, ServerErrorStatusFromConfigIsReported) {
    // Merged into the simulator's configuration, this makes the login route answer 503. The engine
    // must report that status in NavigateError and never fire DocumentComplete.
    ASSERT_TRUE(sim::MergeConfig(R"({"login": {"status": 503, "body": "busy"}})"));
    ASSERT_TRUE(host->Navigate(sim::Base() + kLoginPath));
    ASSERT_TRUE(host->WaitForEvent(DISPID_NAVIGATEERROR, 15000));
    EXPECT_EQ(503, host->EventsOf(DISPID_NAVIGATEERROR).front().status);
    EXPECT_TRUE(host->EventsOf(DISPID_DOCUMENTCOMPLETE).empty());
}

// Each row clicks one element and expects exactly one document click whose tags run from that
// element up to HTML, stopping at a link. Non-link clicks carry no href and start no navigation;
// the link's href is a game address, so its navigation is cancelled.
TEST_F(SimEngine, DocumentClickEventsCarryTheElementChain) {
    struct Case {
        const char* name;
        const wchar_t* tag;
        long index;
        std::vector<std::wstring> chain;  // srcElement upwards, up to the link
        bool link;
    };
    const Case cases[] = {
        {"link", L"a", 0, {L"A"}, true},
        {"heading", L"h1", 0, {L"H1", L"BODY", L"HTML"}, false},
        {"text field", L"input", 1, {L"INPUT", L"FORM", L"BODY", L"HTML"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // cancelContaining belongs to each host, so it is set again on every fresh one.
        host = std::make_unique<EngineHost>(1000, 760);
        host->cancelContaining = L"play_gamecode";
        Load(sim::Base() + kLoginPath);
        ASSERT_TRUE(host->ListenToDocumentClicks());
        // Log size before the click, so only events the click causes are examined.
        const size_t from = host->events.size();
        ClickElement(c.tag, c.index);
        ASSERT_EQ(1u, host->clicks.size());
        EXPECT_EQ(c.chain, host->clicks[0].tags);
        if (!c.link) {
            EXPECT_TRUE(host->clicks[0].href.empty());
            EXPECT_TRUE(NavigationEvents(*host, from).empty());
            continue;
        }
        const std::wstring href = host->clicks[0].href;
        EXPECT_EQ(sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA/index", href);
        // The link's navigation goes through BeforeNavigate2, where the host cancels it.
        const auto before = host->EventsOf(DISPID_BEFORENAVIGATE2);
        // Two BeforeNavigate2 events: the page load and the link's navigation.
        ASSERT_EQ(2u, before.size());
        EXPECT_EQ(href, before.back().url);
        PumpUntil([] { return false; }, 500);
        EXPECT_FALSE(AnyTargetContains(kGamePrefix));
    }
}

// With cancelClicks set, the click is still recorded once but the link's navigation never starts,
// not even with BeforeNavigate2.
TEST_F(SimEngine, LinkClickCancelledByTheHandlerDoesNotNavigate) {
    Load(sim::Base() + kLoginPath);
    ASSERT_TRUE(host->ListenToDocumentClicks());
    host->cancelClicks = true;
    const size_t from = host->events.size();
    ClickElement(L"a", 0);
    ASSERT_EQ(1u, host->clicks.size());
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(NavigationEvents(*host, from).empty());
}

TEST_F(SimEngine, TypedLoginSubmitsToTheGameAddress) {
    Load(sim::Base() + kLoginPath);
    // Inputs: 0 hidden gid, 1 account, 2 password (no name), 3 submit.
    ClickElement(L"input", 1);
    // The five backspaces erase the field's existing text before the new account is typed.
    host->TypeText(L"\b\b\b\b\b玩家 1");
    ClickElement(L"input", 2);
    host->TypeText(L"secret");
    ClickElement(L"select", 0);  // S1区 -> S2区
    const size_t from = host->events.size();
    ClickElement(L"input", 3);
    const auto ids = NavigationEvents(*host, from);
    // Only BeforeNavigate2 follows, because the host cancels game addresses.
    ASSERT_EQ(std::vector<DISPID>{DISPID_BEFORENAVIGATE2}, ids);
    // The account is the typed text, UTF-8 percent-encoded with its space as +. The unnamed
    // password field does not appear in the query.
    EXPECT_EQ(sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=%E7%8E%A9%E5%AE%B6+1&svname=S2%E5%8C%BA",
              host->events.back().url);
    PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(AnyTargetContains(kGamePrefix)) << "the cancelled submission was fetched";
}

// Tab passed through TranslateAccelerator is handled (S_OK) and focuses the account field, while a
// plain letter is not (S_FALSE). Typed text then replaces the selected value, and the carriage
// return submits the form.
TEST_F(SimEngine, EnterInAFieldSubmitsAndTabMovesTheFocus) {
    Load(sim::Base() + kLoginPath);
    ComPtr<IDispatch> doc;
    ComPtr<IOleInPlaceActiveObject> active;
    ASSERT_EQ(S_OK, host->Browser()->get_Document(&doc));
    ASSERT_TRUE(SUCCEEDED(doc.As(&active)));
    MSG tab{host->FindBrowserWindow(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    ASSERT_EQ(S_OK, active->TranslateAccelerator(&tab));  // to the account field
    MSG other{host->FindBrowserWindow(), WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
    EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&other));
    host->TypeText(L"ann\r");  // Tab selected the field's text: typing replaces it
    const auto before = host->EventsOf(DISPID_BEFORENAVIGATE2);
    // The page load plus the submission made by the carriage return.
    ASSERT_EQ(2u, before.size());
    EXPECT_EQ(sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=ann&svname=S1%E5%8C%BA", before.back().url);
}

TEST_F(SimEngine, GamePageLinksNavigateAndCompleteAgain) {
    host->cancelContaining.clear();  // the game window's view cancels nothing
    const std::wstring game = sim::Base() + L"/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA";
    Load(game);
    ASSERT_TRUE(host->ListenToDocumentClicks());
    const size_t from = host->events.size();
    ClickElement(L"a", 0);  // 任务
    // This click's navigation is not cancelled, so the test waits for a second DocumentComplete
    // after from.
    ASSERT_TRUE(host->WaitForEvent(DISPID_DOCUMENTCOMPLETE, 15000, from));
    ASSERT_EQ(1u, host->clicks.size());
    const std::wstring task = sim::Base() + L"/game/task?sv=S1%E5%8C%BA";
    EXPECT_EQ(task, host->clicks[0].href);
    // The last logged event is the task page's completion.
    EXPECT_EQ(task, host->events.back().url);
    EXPECT_TRUE(AnyTargetContains("/game/task"));

    // The old document's sink hears nothing of the new page.
    ClickElement(L"a", 0);
    // The second click lands on the new page. clicks stays at 1 because the listener is attached
    // to the old document and not re-attached.
    EXPECT_EQ(1u, host->clicks.size());
}

// SetObjectRects sizes the page window: an empty rectangle gives an empty client area, and 10,20
// to 610,420 gives a client area 600 wide and 400 high.
TEST_F(SimEngine, ResizingThroughSetObjectRectsMovesThePageWindow) {
    Load(sim::Base() + kLoginPath);
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_TRUE(SUCCEEDED(host->Browser()->QueryInterface(IID_PPV_ARGS(&inPlace))));
    const RECT empty{0, 0, 0, 0};
    ASSERT_EQ(S_OK, inPlace->SetObjectRects(&empty, &empty));
    RECT rc{};
    ::GetClientRect(host->FindBrowserWindow(), &rc);
    EXPECT_TRUE(IsRectEmpty(&rc));
    const RECT content{10, 20, 610, 420};
    ASSERT_EQ(S_OK, inPlace->SetObjectRects(&content, &content));
    ::GetClientRect(host->FindBrowserWindow(), &rc);
    EXPECT_EQ(600, rc.right);
    EXPECT_EQ(400, rc.bottom);
}

}  // namespace
