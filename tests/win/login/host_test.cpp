// The browser host's own answers: its interface table, its count, its event
// decoding (mistyped events included), life without a browser object and the
// UI handler's host flags.
#include "framework/browser_events.h"
#include "login/site_link.h"
#include "login/web_browser_base.h"
#include "login/web_form_login.h"

#include <gtest/gtest.h>

#include <exdispid.h>
#include <wrl/client.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fw::kDiidWebBrowserEvents2;

// Records what the events hand to the virtual operations.
class RecordingHost : public CWebBrowserBase {
public:
    // The cancel pointer itself is kept, not its value, so the invoke test can check that the host
    // received the caller's own flag.
    void OnDocumentComplete(const std::wstring& url) override { completed.push_back(url); }
    void OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel) override {
        navigated.push_back(url);
        cancelSeen = cancel;
    }
    std::vector<std::wstring> completed;
    std::vector<std::wstring> navigated;
    VARIANT_BOOL* cancelSeen = nullptr;
};

// Which base-class part QueryInterface must hand out for an id; None means the id must be refused.
enum class PartKind { ClientSite, Dispatch, UIHandler, InPlaceSite, Frame, None };

// Each static_cast adjusts the pointer to that base's place in the multiply inherited host, so a
// pointer to the wrong base compares unequal even though it is the same object.
void* Expected(CWebBrowserBase& host, PartKind part) {
    switch (part) {
    case PartKind::ClientSite: return static_cast<IOleClientSite*>(&host);
    case PartKind::Dispatch: return static_cast<IDispatch*>(&host);
    case PartKind::UIHandler: return static_cast<IDocHostUIHandler*>(&host);
    case PartKind::InPlaceSite: return static_cast<IOleInPlaceSite*>(&host);
    case PartKind::Frame: return static_cast<IOleInPlaceFrame*>(&host);
    case PartKind::None: break;
    }
    return nullptr;
}

TEST(LoginHost, QueryInterfaceAnswersEachIdWithItsPartAndCountsTheReference) {
    struct Row {
        const char* name;
        IID iid;
        PartKind part;
    };
    // IUnknown must come back as the IDispatch part and IOleWindow as the in-place site part,
    // because several bases derive from each and the host has to choose one; the events id is
    // refused because events arrive through IDispatch.
    const Row rows[] = {
        {"IOleClientSite", IID_IOleClientSite, PartKind::ClientSite},
        {"IUnknown", IID_IUnknown, PartKind::Dispatch},
        {"IDispatch", IID_IDispatch, PartKind::Dispatch},
        {"IDocHostUIHandler", IID_IDocHostUIHandler, PartKind::UIHandler},
        {"IOleWindow", IID_IOleWindow, PartKind::InPlaceSite},
        {"IOleInPlaceSite", IID_IOleInPlaceSite, PartKind::InPlaceSite},
        {"IOleInPlaceFrame", IID_IOleInPlaceFrame, PartKind::Frame},
        {"IOleInPlaceUIWindow", IID_IOleInPlaceUIWindow, PartKind::Frame},
        {"DWebBrowserEvents2 (events come as IDispatch)", kDiidWebBrowserEvents2, PartKind::None},
        {"IOleObject", IID_IOleObject, PartKind::None},
        {"IServiceProvider", IID_IServiceProvider, PartKind::None},
    };
    CWebBrowserBase host;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LONG before = host.ReferenceCount();
        // The out-pointer is preset to a non-null value, so a refusal that left it untouched
        // instead of clearing it shows up.
        void* out = reinterpret_cast<void*>(0x1);
        const HRESULT hr = host.QueryInterface(row.iid, &out);
        if (row.part == PartKind::None) {
            EXPECT_EQ(E_NOINTERFACE, hr);
            EXPECT_EQ(nullptr, out);
            EXPECT_EQ(before, host.ReferenceCount());
        } else {
            EXPECT_EQ(S_OK, hr);
            EXPECT_EQ(Expected(host, row.part), out);
            EXPECT_EQ(before + 1, host.ReferenceCount());
            // Gives back the reference each successful query added, so the next row starts from
            // the same count.
            host.Release();
        }
    }
}

TEST(LoginHost, CountRisesAndFallsAndReleasingToZeroLeavesTheObjectUsable) {
    CWebBrowserBase host;
    // A fresh host starts at 0, and AddRef and Release through any base reach the one shared
    // count: 1, 2, 1, then 0.
    EXPECT_EQ(1u, host.AddRef());
    EXPECT_EQ(2u, static_cast<IOleInPlaceFrame*>(&host)->AddRef());
    EXPECT_EQ(1u, static_cast<IDocHostUIHandler*>(&host)->Release());
    EXPECT_EQ(0u, host.Release());
    // Still a live object: the owner, not the count, ends it.
    IOleClientSite* site = nullptr;
    EXPECT_EQ(S_OK, host.QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&site)));
    // The query above raised the count from 0 to 1, so the object went on counting after it
    // reached zero.
    EXPECT_EQ(1, host.ReferenceCount());
}

// Event arguments as the browser builds them: last argument first, URLs as
// by-reference VARIANTs holding a BSTR, the cancel flag by reference.
struct EventArgs {
    VARIANT url;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANTARG> args;
    BSTR text = nullptr;

    // url does not own the string; text does and the destructor frees it, so cases that retype url
    // still free the string exactly once.
    explicit EventArgs(const wchar_t* address) {
        ::VariantInit(&url);
        text = ::SysAllocString(address);
        url.vt = VT_BSTR;
        url.bstrVal = text;
    }
    ~EventArgs() { ::SysFreeString(text); }
    // The arguments point back into this object (&url, &cancel), so a copy would keep pointing at
    // the original.
    EventArgs(const EventArgs&) = delete;
    EventArgs& operator=(const EventArgs&) = delete;

    // By reference, so the host reads the same url member the cases retype.
    VARIANTARG UrlByRef() {
        VARIANTARG arg{};
        arg.vt = VT_BYREF | VT_VARIANT;
        arg.pvarVal = &url;
        return arg;
    }
    VARIANTARG CancelByRef() {
        VARIANTARG arg{};
        arg.vt = VT_BYREF | VT_BOOL;
        arg.pboolVal = &cancel;
        return arg;
    }
    static VARIANTARG Empty() {
        VARIANTARG arg{};
        arg.vt = VT_EMPTY;
        return arg;
    }
    // BeforeNavigate2: pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel.
    void BeforeNavigate() {
        // DISPPARAMS lists arguments last first, so slot 0 is Cancel, slot 5 is URL and slot 6 is
        // pDisp, seven in all.
        args = {CancelByRef(), Empty(), Empty(), Empty(), Empty(), UrlByRef(), Empty()};
    }
    // DocumentComplete: pDisp, URL.
    void DocumentComplete() { args = {UrlByRef(), Empty()}; }
    // Points into args, so it is taken only after a case has finished reshaping them; there are no
    // named arguments.
    DISPPARAMS Params() { return DISPPARAMS{args.data(), nullptr, static_cast<UINT>(args.size()), 0}; }
};

TEST(LoginHost, InvokeHandsWellFormedEventsOnAndIgnoresEverythingElse) {
    struct Row {
        const char* name;
        DISPID id;
        // Runs on the well-formed layout and then breaks one thing in it.
        void (*shape)(EventArgs&);
        HRESULT expected;
        int navigations;
        int completions;
    };
    const Row rows[] = {
        {"BeforeNavigate2", DISPID_BEFORENAVIGATE2, [](EventArgs& e) { e.BeforeNavigate(); }, S_OK, 1, 0},
        {"DocumentComplete", DISPID_DOCUMENTCOMPLETE, [](EventArgs& e) { e.DocumentComplete(); }, S_OK, 0, 1},
        {"NavigateComplete2 is not ours", DISPID_NAVIGATECOMPLETE2, [](EventArgs& e) { e.DocumentComplete(); },
         E_NOTIMPL, 0, 0},
        {"BeforeNavigate2 with its URL as a plain BSTR", DISPID_BEFORENAVIGATE2,
         [](EventArgs& e) {
             e.BeforeNavigate();
             // Puts a plain VT_BSTR copy of url in the URL slot in place of the by-reference
             // VARIANT; the string stays owned by text.
             e.args[5] = e.url;
         },
         DISP_E_TYPEMISMATCH, 0, 0},
        {"BeforeNavigate2 whose URL holds a number", DISPID_BEFORENAVIGATE2,
         [](EventArgs& e) {
             e.BeforeNavigate();
             // The outer argument keeps its correct by-reference type, but the VARIANT it points
             // to now holds a number.
             e.url.vt = VT_I4;
             e.url.lVal = 7;
         },
         DISP_E_TYPEMISMATCH, 0, 0},
        {"BeforeNavigate2 with the cancel flag by value", DISPID_BEFORENAVIGATE2,
         [](EventArgs& e) {
             e.BeforeNavigate();
             // By value there is nothing the host could write its answer into.
             e.args[0].vt = VT_BOOL;
             e.args[0].boolVal = VARIANT_FALSE;
         },
         DISP_E_TYPEMISMATCH, 0, 0},
        {"BeforeNavigate2 short of arguments", DISPID_BEFORENAVIGATE2,
         [](EventArgs& e) {
             e.BeforeNavigate();
             // Keeps two of seven arguments; the count has to be checked before slot 5 is read.
             e.args.resize(2);
         },
         DISP_E_BADPARAMCOUNT, 0, 0},
        {"DocumentComplete with a BSTR by reference", DISPID_DOCUMENTCOMPLETE,
         [](EventArgs& e) {
             e.DocumentComplete();
             // Same text, but DocumentComplete expects a VARIANT by reference, not a BSTR by
             // reference.
             e.args[0].vt = VT_BYREF | VT_BSTR;
             e.args[0].pbstrVal = &e.text;
         },
         DISP_E_TYPEMISMATCH, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingHost host;
        // A new host and new arguments for each row, so the recordings start empty.
        EventArgs event(L"http://127.0.0.1/guest/c/?gid=hyorv");
        row.shape(event);
        DISPPARAMS params = event.Params();
        // The result, exception and argument-error pointers are all null; the host must cope
        // without them.
        EXPECT_EQ(row.expected, host.Invoke(row.id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
        ASSERT_EQ(row.navigations, static_cast<int>(host.navigated.size()));
        ASSERT_EQ(row.completions, static_cast<int>(host.completed.size()));
        // The same address as event.cancel shows the host passed on the caller's flag and not a
        // copy, so setting it cancels the real navigation.
        if (row.navigations) {
            EXPECT_EQ(L"http://127.0.0.1/guest/c/?gid=hyorv", host.navigated[0]);
            EXPECT_EQ(&event.cancel, host.cancelSeen);
        }
        if (row.completions)
            EXPECT_EQ(L"http://127.0.0.1/guest/c/?gid=hyorv", host.completed[0]);
    }
    RecordingHost host;
    // Null parameters count as too few arguments, and nothing reaches the navigation handler.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT,
              host.Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(host.navigated.empty());
}

TEST(LoginHost, FormLoginCancelsOnlyTheGameAddressAndReportsEveryNavigation) {
    struct Row {
        const wchar_t* url;
        bool cancelled;
    };
    // Any URL that contains the lowercase text play_gamecode is cancelled, even when it sits only
    // in the query string.
    const Row rows[] = {
        {L"http://127.0.0.1:1/guest/c/?gid=hyorv", false},
        {L"http://127.0.0.1:1/play_gamecode/orv?gid=hyorv&account=a&svname=S1", true},
        {L"http://127.0.0.1:1/x?next=play_gamecode", true},
        {L"http://127.0.0.1:1/PLAY_GAMECODE/orv", false},  // the mark is case-sensitive
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.url);
        WebFormLogin host;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // Called directly with no browser: the decision rests on the URL alone.
        host.OnBeforeNavigate(row.url, &cancel);
        EXPECT_EQ(row.cancelled ? VARIANT_TRUE : VARIANT_FALSE, cancel);
    }
}

TEST(LoginHost, WithoutABrowserObjectOperationsFailAndAnInactiveRectIsOnlyStored) {
    // An apartment of the wrong kind: OleInitialize fails, so no object.
    std::thread worker([] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            // Built and destroyed inside the worker's multithreaded apartment, so every call runs
            // with no browser object.
            CWebBrowserBase host;
            EXPECT_EQ(nullptr, host.GetWebBrowser());
            EXPECT_FALSE(host.ActivateInPlace());
            EXPECT_FALSE(host.InPlaceActive());
            EXPECT_FALSE(host.NavigateTo(L"http://127.0.0.1:1/"));
            EXPECT_EQ(nullptr, host.FindBrowserWindow());
            const RECT rc{3, 4, 50, 60};
            // With no browser the rect is only stored, the call still succeeds, and BrowserRect
            // returns it.
            EXPECT_TRUE(host.SetBrowserRect(rc));
            EXPECT_TRUE(::EqualRect(&rc, &host.BrowserRect()));
            // S_FALSE tells the container the host cannot be activated in place.
            EXPECT_EQ(S_FALSE, host.CanInPlaceActivate());
        }
        ::CoUninitialize();
    });
    worker.join();
}

TEST(LoginHost, HostInfoKeepsTheBrowsersFlagsAndAddsTheFlatBorderAndTheDisplayScale) {
    // All bits set shows the added flags are ORed in and never replace the browser's own flags.
    const DWORD rows[] = {0, DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_SCROLL_NO, DOCHOSTUIFLAG_NO3DOUTERBORDER,
                          0xFFFFFFFF};
    CWebBrowserBase host;
    for (DWORD flags : rows) {
        SCOPED_TRACE(flags);
        DOCHOSTUIINFO info{};
        info.cbSize = sizeof(info);
        info.dwFlags = flags;
        info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
        wchar_t css[] = L"body{}";
        info.pchHostCss = css;
        EXPECT_EQ(S_OK, host.GetHostInfo(&info));
        // The double-click setting, the caller's CSS pointer and the size must come back as they
        // went in.
        EXPECT_EQ(flags | 0x00200000u | 0x40000000u, info.dwFlags);
        EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_SHOWCODE), info.dwDoubleClick);
        EXPECT_EQ(css, info.pchHostCss);
        EXPECT_EQ(sizeof(info), info.cbSize);
    }
}

TEST(LoginHost, ExternalIsRefusedByTheBaseAndEmptyForTheLoginForm) {
    CWebBrowserBase base;
    WebFormLogin form;
    // Preset to non-null: the base refuses and still clears it, while the form succeeds and hands
    // out no object.
    IDispatch* external = reinterpret_cast<IDispatch*>(0x1);
    EXPECT_EQ(E_NOTIMPL, base.GetExternal(&external));
    EXPECT_EQ(nullptr, external);
    external = reinterpret_cast<IDispatch*>(0x1);
    EXPECT_EQ(S_OK, form.GetExternal(&external));
    EXPECT_EQ(nullptr, external);
}

TEST(LoginHost, WindowContextDescribesTheOwnersClientAreaAndItsParent) {
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 5, 5, 320, 200, parent, nullptr, nullptr, nullptr);
    {
        WebFormLogin host;
        host.m_hwndOwner = owner;
        IOleInPlaceFrame* frame = nullptr;
        // Preset to non-null so the check below shows the host cleared it itself.
        IOleInPlaceUIWindow* doc = reinterpret_cast<IOleInPlaceUIWindow*>(0x1);
        RECT pos{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        const LONG before = host.ReferenceCount();
        // Hands out the host's own frame with one reference added; there is no document window, so
        // doc comes back null.
        ASSERT_EQ(S_OK, host.GetWindowContext(&frame, &doc, &pos, &clip, &info));
        EXPECT_EQ(static_cast<IOleInPlaceFrame*>(&host), frame);
        EXPECT_EQ(before + 1, host.ReferenceCount());
        EXPECT_EQ(nullptr, doc);
        // The owner's client area: its 320 x 200 size from CreateWindowExW at origin 0, which also
        // becomes the stored browser rect.
        const RECT client{0, 0, 320, 200};
        EXPECT_TRUE(::EqualRect(&client, &pos));
        EXPECT_TRUE(::EqualRect(&client, &clip));
        EXPECT_TRUE(::EqualRect(&client, &host.BrowserRect()));
        EXPECT_EQ(sizeof(OLEINPLACEFRAMEINFO), info.cb);  // 20 in the shipped 32-bit build
        // The frame window is the owner's parent, not the owner itself.
        EXPECT_EQ(parent, info.hwndFrame);
        EXPECT_EQ(nullptr, info.haccel);
        HWND window = nullptr;
        EXPECT_EQ(S_OK, static_cast<IOleInPlaceSite*>(&host)->GetWindow(&window));
        EXPECT_EQ(owner, window);
    }
    ::DestroyWindow(parent);
}

}  // namespace

// What the browser holds instead of the host: the host's own answers while
// the host lives; once detached, its own table, the host never reached and
// every out-pointer cleared.
TEST(LoginSiteLink, ForwardsToTheLiveHostAndAnswersAloneOnceDetached) {
    struct Row {
        const char* name;
        HRESULT gone;
        std::function<HRESULT(login::SiteLink&)> call;
    };
    // One DocumentComplete event serves both passes; the host records it only when it really
    // reaches the host.
    EventArgs completion(L"http://127.0.0.1:1/page");
    completion.DocumentComplete();
    DISPPARAMS params = completion.Params();
    void* out = nullptr;  // each call's out-pointer, poisoned before the call
    // Sets out to non-null before each call, so a null out afterwards shows the link cleared it.
    const auto poisoned = [&]() -> void** {
        out = reinterpret_cast<void*>(0x1);
        return &out;
    };
    // gone is the answer expected once detached: S_OK or S_FALSE where the browser can carry on
    // without a host, E_UNEXPECTED where an answer needs the host.
    const Row rows[] = {
        {"Invoke (DocumentComplete)", S_OK,
         [&](login::SiteLink& link) {
             return link.Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                nullptr);
         }},
        {"SetActiveObject", S_OK, [](login::SiteLink& link) { return link.SetActiveObject(nullptr, nullptr); }},
        {"CanInPlaceActivate", S_FALSE, [](login::SiteLink& link) { return link.CanInPlaceActivate(); }},
        {"ShowContextMenu", S_FALSE,
         [](login::SiteLink& link) { return link.ShowContextMenu(0, nullptr, nullptr, nullptr); }},
        {"ShowUI", S_FALSE, [](login::SiteLink& link) { return link.ShowUI(0, nullptr, nullptr, nullptr, nullptr); }},
        {"TranslateAccelerator (frame)", S_FALSE,
         [](login::SiteLink& link) { return link.TranslateAccelerator(nullptr, WORD{0}); }},
        {"TranslateAccelerator (UI handler)", S_FALSE,
         [](login::SiteLink& link) { return link.TranslateAccelerator(nullptr, nullptr, 0); }},
        {"TranslateUrl", S_FALSE,
         [&](login::SiteLink& link) {
             return link.TranslateUrl(0, nullptr, reinterpret_cast<LPWSTR*>(poisoned()));
         }},
        {"FilterDataObject", S_FALSE,
         [&](login::SiteLink& link) {
             return link.FilterDataObject(nullptr, reinterpret_cast<IDataObject**>(poisoned()));
         }},
        {"SaveObject", E_UNEXPECTED, [](login::SiteLink& link) { return link.SaveObject(); }},
        {"GetWindow", E_UNEXPECTED,
         [&](login::SiteLink& link) { return link.GetWindow(reinterpret_cast<HWND*>(poisoned())); }},
        {"GetWindowContext", E_UNEXPECTED,
         [&](login::SiteLink& link) {
             RECT pos{}, clip{};
             OLEINPLACEFRAMEINFO info{};
             info.cb = sizeof(info);
             IOleInPlaceUIWindow* doc = nullptr;
             const HRESULT hr =
                 link.GetWindowContext(reinterpret_cast<IOleInPlaceFrame**>(poisoned()), &doc, &pos, &clip, &info);
             if (out)  // the link's own frame, which the caller now holds
                 static_cast<IOleInPlaceFrame*>(out)->Release();
             return hr;
         }},
        {"GetHostInfo", E_UNEXPECTED,
         [](login::SiteLink& link) {
             DOCHOSTUIINFO info{};
             info.cbSize = sizeof(info);
             return link.GetHostInfo(&info);
         }},
        {"GetExternal", E_UNEXPECTED,
         [&](login::SiteLink& link) { return link.GetExternal(reinterpret_cast<IDispatch**>(poisoned())); }},
    };
    RecordingHost host;
    Microsoft::WRL::ComPtr<login::SiteLink> link;
    // Attach takes over the new object's first reference without adding one; the ComPtr releases
    // it when the test ends.
    link.Attach(new login::SiteLink(&host));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // What the host answers through the same call, made on the link.
        login::SiteLink& alive = *link.Get();
        // While attached every call reaches the host, so none may yield E_UNEXPECTED, and the one
        // event is recorded.
        EXPECT_NE(E_UNEXPECTED, row.call(alive));
    }
    EXPECT_EQ(1u, host.completed.size()) << "the event did not reach the live host";

    // Detaching cuts the link from the host; the host still lives, so any call that reached it
    // would show up in its recordings.
    link->Detach();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Out is reset after each row, so rows that pass no out-pointer find it already null.
        EXPECT_EQ(row.gone, row.call(*link.Get()));
        EXPECT_EQ(nullptr, out);
        out = nullptr;
    }
    EXPECT_EQ(1u, host.completed.size()) << "the detached link reached the host";
    void* part = nullptr;
    // The detached link still answers from its own table, IDocHostUIHandler but not IOleObject,
    // and the reference that query adds is released at once.
    EXPECT_EQ(E_NOINTERFACE, link->QueryInterface(IID_IOleObject, &part));
    EXPECT_EQ(S_OK, link->QueryInterface(IID_IDocHostUIHandler, &part));
    static_cast<IDocHostUIHandler*>(part)->Release();
}
