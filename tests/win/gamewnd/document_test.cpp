// The game page's click log, read where a developer reads it: the debugger
// output (the DBWIN buffer). Runs in a Chinese Wine session (see
// gamewnd.cmake): Wine hands OutputDebugStringW on in the ANSI code page, and
// only 936 carries "单击事件:" intact.
#include "app/command_line.h"
#include "app/window_messages.h"
#include "framework/wnd.h"
#include "gamewnd/harness.h"
#include "gamewnd/my_html_view.h"
#include "support/test_support.h"
#include "tools/fakebrowser/engine_id.h"

#include <gtest/gtest.h>
#include <mshtml.h>
#include <wrl/client.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using namespace testing_support;
using namespace gamewnd_test;

namespace {

const std::wstring kProgram = ORV_LAUNCHER_EXE;
constexpr UINT kChineseCodePage = 936;
constexpr int kViewId = 10000;

// The game page: a link to click on its text, text outside any link, and an
// element whose tag only looks like a link. The second document has a link
// around an inner element; each document links on to the next one.
const char kGamePage[] =
    "<html><head><title>game</title></head><body>"
    "<p><a id=\"text\" href=\"/two\">to page two</a></p>"
    "<p id=\"plain\">plain paragraph text</p>"
    "<p><aA id=\"mixed\" href=\"/mixed\">mixed case tag</aA></p>"
    "</body></html>";
const char kPageTwo[] =
    "<html><head><title>two</title></head><body>"
    "<p>second document</p>"
    "<p><a href=\"/three?from=two&amp;n=1\"><span id=\"inner\">inner span</span></a></p>"
    "</body></html>";
const char kPageThree[] = "<html><head><title>three</title></head><body><p>third</p></body></html>";

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The innermost window of the browser: the page.
HWND PageWindowOf(HWND view) {
    HWND inner = view;
    while (HWND child = ::GetWindow(inner, GW_CHILD))
        inner = child;
    return inner;
}

ComPtr<IHTMLElement> ElementById(IDispatch* document, const wchar_t* id) {
    ComPtr<IHTMLDocument2> html;
    ComPtr<IHTMLElementCollection> all;
    if (!document || FAILED(document->QueryInterface(IID_PPV_ARGS(&html))) || FAILED(html->get_all(&all)) || !all)
        return nullptr;
    VARIANT name, index;
    ::VariantInit(&index);
    name.vt = VT_BSTR;
    name.bstrVal = ::SysAllocString(id);
    ComPtr<IDispatch> found;
    all->item(name, index, &found);
    ::VariantClear(&name);
    ComPtr<IHTMLElement> element;
    if (found)
        found.As(&element);
    return element;
}

// The middle of an element, in the page window's client coordinates.
POINT CenterOf(IHTMLElement* element) {
    LONG left = 0, top = 0, width = 0, height = 0;
    element->get_offsetLeft(&left);
    element->get_offsetTop(&top);
    element->get_offsetWidth(&width);
    element->get_offsetHeight(&height);
    return POINT{left + width / 2, top + height / 2};
}

// A real button press and release at a point of a window, through the
// system's input queue.
void ClickAt(HWND window, POINT client, bool right = false) {
    POINT screen = client;
    ::ClientToScreen(window, &screen);
    ::SetCursorPos(screen.x, screen.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    ::SendInput(2, input, sizeof(INPUT));
}

// A visible pop-up menu of the process, if any.
bool MenuShownBy(DWORD processId) {
    for (HWND menu = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
         menu = ::FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(menu, &owner);
        if (owner == processId && ::IsWindowVisible(menu))
            return true;
    }
    return false;
}

// The page view as the game window uses it, with its completed documents
// recorded.
class RecordingView : public CMyHtmlView {
public:
    std::vector<std::wstring> m_completed;

protected:
    void OnDocumentComplete(const std::wstring& url) override {
        CMyHtmlView::OnDocumentComplete(url);
        m_completed.push_back(url);
    }
};

// A top-level window holding a page view of the given client size.
class ViewHost {
public:
    ViewHost(int width, int height) {
        m_host = CreatePlainWindow(WS_POPUP | WS_VISIBLE, RECT{0, 0, width, height});
        m_created = m_host && m_view.Create(nullptr, L"MyWebBrowser", WS_CHILD | WS_VISIBLE,
                                            RECT{0, 0, width, height}, m_host, kViewId);
    }
    ~ViewHost() {
        m_view.DestroyWindow();
        ::DestroyWindow(m_host);
    }
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    bool Created() const { return m_created; }
    bool IsStandInEngine() const {
        ComPtr<IUnknown> marker;
        return m_view.Browser() &&
               SUCCEEDED(m_view.Browser()->QueryInterface(orvfb::kEngineMarker,
                                                          reinterpret_cast<void**>(marker.GetAddressOf())));
    }
    // Navigates and waits for the document to complete.
    bool Load(const std::wstring& url) {
        const size_t before = m_view.m_completed.size();
        m_view.Navigate(url);
        return PumpUntil([&] { return m_view.m_completed.size() > before; }, 15000);
    }
    bool WaitForDocuments(size_t count) {
        return PumpUntil([&] { return m_view.m_completed.size() >= count; }, 15000);
    }
    HWND Host() const { return m_host; }
    HWND Page() const { return PageWindowOf(m_view.m_hWnd); }
    RecordingView& View() { return m_view; }

private:
    HWND m_host = nullptr;
    RecordingView m_view;
    bool m_created = false;
};

// Where the engine lays out elements of a page at a given size: the same
// engine in this process, on the same page, at the game page's size.
std::map<std::wstring, POINT> LayoutOf(const std::wstring& url, SIZE size, const std::vector<const wchar_t*>& ids) {
    std::map<std::wstring, POINT> centers;
    ViewHost probe(size.cx, size.cy);
    if (!probe.Created() || !probe.Load(url))
        return centers;
    // The view may be smaller than its host only if the browser's windows
    // were not fitted; the layout follows the page window's width.
    RECT page{};
    ::GetClientRect(probe.Page(), &page);
    if (page.right != size.cx)
        return centers;
    ComPtr<IDispatch> document = probe.View().GetHtmlDocument();
    for (const wchar_t* id : ids)
        if (ComPtr<IHTMLElement> element = ElementById(document.Get(), id))
            centers[id] = CenterOf(element.Get());
    return centers;
}

// A sink of the test's own on a document: counts the click events the
// document fires, to show that a document still delivers them.
class ClickCounter final : public IDispatch {
public:
    int m_clicks = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kDiidHtmlDocumentEvents2)
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on the test's stack
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == -600)
            ++m_clicks;
        return S_OK;
    }
};

ComPtr<IConnectionPoint> DocumentEvents(IDispatch* document) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (document && SUCCEEDED(document->QueryInterface(IID_PPV_ARGS(&container))))
        container->FindConnectionPoint(kDiidHtmlDocumentEvents2, &point);
    return point;
}

class ClickLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::OleInitialize(nullptr);
        ASSERT_EQ(::GetACP(), kChineseCodePage)
            << "needs Wine in a Chinese locale (ORV_WINE_LANG=zh_CN.UTF-8; the zh_CN.UTF-8 locale is made by "
               "tools/install-deps.sh)";
        ASSERT_TRUE(m_server.Running());
        ASSERT_TRUE(m_debugOutput.Listening());
        m_server.SetPage("/game", kGamePage);
        m_server.SetPage("/two", kPageTwo);
        m_server.SetPage("/three", kPageThree);
    }
    void TearDown() override { ::OleUninitialize(); }

    std::wstring Url(const char* path) const { return m_server.Base() + Widen(path); }
    std::wstring LogLine(const char* path) const { return L"单击事件:" + Url(path) + L"\r\n"; }

    // Requests for the target from the mark'th one on.
    size_t Requests(const std::string& target, size_t mark) const {
        const auto targets = m_server.Targets();
        return mark >= targets.size()
                   ? 0
                   : static_cast<size_t>(std::count(targets.begin() + static_cast<std::ptrdiff_t>(mark),
                                                    targets.end(), target));
    }
    bool WaitForRequests(const std::string& target, size_t mark, size_t count) {
        return PumpUntil([&] { return Requests(target, mark) >= count; }, 15000);
    }
    bool WaitForLines(DWORD processId, size_t count) {
        return PumpUntil([&] { return m_debugOutput.From(processId).size() >= count; }, 10000);
    }

    PageServer m_server;
    DebugOutputListener m_debugOutput{kChineseCodePage};
};

// The game process as the launcher starts it, inside a stand-in frame; clicks
// are real mouse input on its page.
TEST_F(ClickLogTest, GameProcessLogsEachLinkClickOnceAndReloadsTheCommandLineUrl) {
    TestFrame frame;
    Process game = Process::Start(
        kProgram, GameProcessCommandLine(kProgram, static_cast<long>(reinterpret_cast<LONG_PTR>(frame.get())),
                                         Url("/game")));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(PumpUntil([&] { return !frame.Messages(WM_GAMEWND_READY).empty(); }, 30000));
    const HWND gameWnd = reinterpret_cast<HWND>(frame.Messages(WM_GAMEWND_READY).front().wParam);
    HWND page = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            HWND view = ::GetDlgItem(gameWnd, kViewId);
            page = view ? PageWindowOf(view) : nullptr;
            wchar_t name[64] = {};
            return page && ::GetClassNameW(page, name, 64) && std::wstring(name) == L"Internet Explorer_Server";
        },
        15000))
        << "the stand-in engine's page window never appeared in the game process";
    ASSERT_TRUE(WaitForRequests("/game", 0, 1)) << m_server.TargetList();
    RECT client{};
    ::GetClientRect(page, &client);
    const SIZE size{client.right, client.bottom};
    auto gamePage = LayoutOf(Url("/game"), size, {L"text", L"plain", L"mixed"});
    auto pageTwo = LayoutOf(Url("/two"), size, {L"inner"});
    ASSERT_EQ(gamePage.size(), 3u);
    ASSERT_EQ(pageTwo.size(), 1u);
    PumpFor(500);  // the game's own copy of the page is shown by now
    const DWORD id = game.Id();

    // From here on only the game process asks the server for pages.
    const size_t mark = m_server.Targets().size();

    // Outside any link, a tag that is not exactly "a" (the engine reports
    // <aA> as "AA"), and a right click on a link: no line, no navigation, no
    // menu.

    // Outside any link, a tag that is not exactly "a", and a right click on a
    // link: no line, no navigation, no menu.
    ClickAt(page, gamePage[L"plain"]);
    ClickAt(page, gamePage[L"mixed"]);
    ClickAt(page, POINT{size.cx - 4, size.cy - 4});
    ClickAt(page, gamePage[L"text"], true);
    PumpFor(1000);
    EXPECT_TRUE(m_debugOutput.From(id).empty());
    EXPECT_FALSE(MenuShownBy(id));
    EXPECT_EQ(m_server.Targets().size(), mark) << m_server.TargetList();

    // On the link's text: one line, and the link is followed.
    ClickAt(page, gamePage[L"text"]);
    ASSERT_TRUE(WaitForLines(id, 1));
    ASSERT_TRUE(WaitForRequests("/two", mark, 1)) << m_server.TargetList();
    PumpFor(700);
    // In the new document, on an element inside a link.
    ClickAt(page, pageTwo[L"inner"]);
    ASSERT_TRUE(WaitForRequests("/three?from=two&n=1", mark, 1)) << m_server.TargetList();
    PumpFor(700);
    EXPECT_EQ(m_debugOutput.From(id), (std::vector<std::wstring>{LogLine("/two"), LogLine("/three?from=two&n=1")}));

    // The page is elsewhere now; F5 in the page and the frame's reload both go
    // back to the command line's address.
    ::PostMessageW(page, WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(WaitForRequests("/game", mark, 1)) << m_server.TargetList();
    PumpFor(700);
    ClickAt(page, gamePage[L"text"]);
    ASSERT_TRUE(WaitForRequests("/two", mark, 2)) << m_server.TargetList();
    PumpFor(300);
    ::PostMessageW(gameWnd, WM_GAMEWND_RELOAD, 0, 0);
    ASSERT_TRUE(WaitForRequests("/game", mark, 2)) << m_server.TargetList();
    PumpFor(500);
    EXPECT_EQ(m_debugOutput.From(id).size(), 3u);
    EXPECT_EQ(m_server.Targets().size(), mark + 5) << m_server.TargetList();

    ::SendMessageW(gameWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(game.Wait(10000));
}

// The view in this process, where the documents themselves can be reached:
// after a navigation the old document no longer calls the view's sink.
TEST_F(ClickLogTest, OnlyTheCurrentDocumentHoldsTheSink) {
    ViewHost host(640, 480);
    ASSERT_TRUE(host.Created());
    ASSERT_TRUE(host.IsStandInEngine()) << "the test prefix has no stand-in browser engine registered";
    ASSERT_TRUE(host.Load(Url("/game")));
    HWND page = host.Page();
    ComPtr<IDispatch> oldDocument = host.View().GetHtmlDocument();
    ComPtr<IHTMLElement> oldLink = ElementById(oldDocument.Get(), L"text");
    ASSERT_TRUE(oldLink);
    const DWORD self = ::GetCurrentProcessId();

    // A right press on the link reaches neither the page nor the host.
    {
        MessageRecorder pageGot(page, {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP});
        MessageRecorder hostGot(host.Host(), {WM_CONTEXTMENU});
        ClickAt(page, CenterOf(oldLink.Get()), true);
        PumpFor(500);
        EXPECT_EQ(pageGot.Got(), std::vector<UINT>{WM_RBUTTONUP});
        EXPECT_TRUE(hostGot.Got().empty());
    }
    EXPECT_FALSE(MenuShownBy(self));
    EXPECT_TRUE(m_debugOutput.From(self).empty());

    ClickCounter counter;
    ComPtr<IConnectionPoint> oldEvents = DocumentEvents(oldDocument.Get());
    ASSERT_TRUE(oldEvents);
    DWORD cookie = 0;
    ASSERT_EQ(oldEvents->Advise(&counter, &cookie), S_OK);

    ClickAt(page, CenterOf(oldLink.Get()));
    ASSERT_TRUE(WaitForLines(self, 1));
    ASSERT_TRUE(host.WaitForDocuments(2)) << m_server.TargetList();
    EXPECT_EQ(counter.m_clicks, 1);
    EXPECT_EQ(host.View().m_completed.back(), Url("/two"));

    // The old document still fires its clicks, to the counter only.
    oldLink->click();
    PumpFor(300);
    EXPECT_EQ(counter.m_clicks, 2);
    EXPECT_EQ(m_debugOutput.From(self), std::vector<std::wstring>{LogLine("/two")});
    oldEvents->Unadvise(cookie);

    ComPtr<IHTMLElement> inner = ElementById(host.View().GetHtmlDocument().Get(), L"inner");
    ASSERT_TRUE(inner);
    ClickAt(host.Page(), CenterOf(inner.Get()));
    ASSERT_TRUE(WaitForLines(self, 2));
    ASSERT_TRUE(host.WaitForDocuments(3));
    PumpFor(300);
    EXPECT_EQ(m_debugOutput.From(self),
              (std::vector<std::wstring>{LogLine("/two"), LogLine("/three?from=two&n=1")}));
}

}  // namespace
