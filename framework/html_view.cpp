/*
 * Hosts the web browser control inside a child window through OLE in-place activation. Create
 * registers the window class if needed, makes and subclasses the window, then CreateBrowser builds
 * the browser, gives it a Site as client site, connects a BrowserEvents sink and activates it over
 * the client area. Site answers the browser's container, ambient-property and host-UI queries, and
 * BrowserEvents turns browser events into the view's virtual calls. Both hold a raw pointer back
 * to the view that DestroyBrowser clears; WindowProc fits the browser on resize, hands focus to it
 * and tears it down on WM_DESTROY.
 */
#include "framework/html_view.h"

#include "framework/browser_events.h"
#include "framework/com_object.h"
#include "framework/com_owners.h"
#include "framework/handles.h"

#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>

using Microsoft::WRL::ComPtr;

namespace fw {
namespace {

constexpr wchar_t kViewClass[] = L"OrvHtmlView";

// Registers at most once per instance: when GetClassInfoExW finds the class, nothing more is done.
void RegisterViewClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (::GetClassInfoExW(instance, kViewClass, &wc))
        return;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_WINDOW + 1 is the Win32 convention for using a system colour as the class background.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kViewClass;
    ::RegisterClassExW(&wc);
}

}  // namespace

// The client site of the browser: its window, its in-place frame and the
// ambient properties. The browser holds references to it; the view detaches
// itself before it goes, so late calls find no view and do nothing.
class HtmlView::Site final
    : public InvokeOnly<ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IDispatch, IDocHostUIHandler>> {
public:
    // Holds the view as a raw pointer with no reference; after Detach each method sees a null view
    // and declines or does nothing.
    explicit Site(HtmlView* view) : m_view(view) {}
    void Detach() { m_view = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IOleInPlaceSite derives from IOleWindow and IOleInPlaceFrame from IOleInPlaceUIWindow,
        // so each pair is answered by one pointer.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch)
            *object = static_cast<IDispatch*>(this);
        else if (riid == IID_IDocHostUIHandler && m_view && m_view->HostUIFlags() != 0)
            *object = static_cast<IDocHostUIHandler*>(this);  // only for views that add flags
        else
            return E_NOINTERFACE;
        // The reference is added for whichever pointer was handed out, as COM requires of
        // QueryInterface.
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the site and the frame)
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        if (!hwnd)
            return E_POINTER;
        *hwnd = m_view ? m_view->m_hWnd : nullptr;
        // Fails after Detach or before the view has a window, since *hwnd is then null.
        return *hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return m_view ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                  RECT* clip, OLEINPLACEFRAMEINFO* info) override {
        // All five out-parameters are required. Frame and document are cleared before the view
        // check, so a failure returns them null; document stays null because there is no separate
        // document window.
        if (!frame || !document || !position || !clip || !info)
            return E_POINTER;
        *frame = nullptr;
        *document = nullptr;
        if (!m_view || !m_view->m_hWnd)
            return E_FAIL;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer handed out carries its own reference for the browser to release.
        AddRef();
        ::GetClientRect(m_view->m_hWnd, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        // The top-level ancestor stands as the frame window; with no accelerators the frame never
        // translates keys for the browser.
        info->hwndFrame = ::GetAncestor(m_view->m_hWnd, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(const RECT*) override {
        // The view decides the size: put the browser back into it.
        if (m_view)
            m_view->FitBrowser();
        return S_OK;
    }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, tool space or status.
    STDMETHODIMP GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(const BORDERWIDTHS*) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(const BORDERWIDTHS*) override { return OLE_E_INVALIDRECT; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: the view's flags added to the browser's; the
    // browser's own behaviour everywhere else.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
    // Only ORs the view's flags into dwFlags; every other field stays as the browser passed it.
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
        if (!info)
            return E_POINTER;
        if (m_view)
            info->dwFlags |= m_view->HostUIFlags();
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override {
        // S_FALSE tells the browser the host showed no UI of its own, so it shows its default.
        return S_FALSE;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
        if (key)
            *key = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
        if (target)
            *target = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetExternal(IDispatch** external) override {
        if (external)
            *external = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
        if (out)
            *out = nullptr;
        // S_FALSE leaves the URL untranslated.
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }

    // IDispatch: the ambient properties.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // A call after Detach, or any DISPID the view does not answer, reports
        // DISP_E_MEMBERNOTFOUND, which makes the browser use its own default for that ambient
        // property.
        if (!m_view || !result)
            return DISP_E_MEMBERNOTFOUND;
        // The caller owns *result: it is only filled when answered.
        UniqueVariant answer;
        // The view fills a local variant first, so *result is only written once an answer exists.
        if (!m_view->OnAmbientProperty(id, &answer))
            return DISP_E_MEMBERNOTFOUND;
        *result = answer.release();
        return S_OK;
    }

private:
    ~Site() = default;

    HtmlView* m_view;
};

// DWebBrowserEvents2 of the browser, handed to the view's virtual operations.
class HtmlView::BrowserEvents final : public InvokeOnly<ComObject<IDispatch>> {
public:
    explicit BrowserEvents(HtmlView* view) : m_view(view) {}
    void Detach() { m_view = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Answers to the events interface id too, since the sink is connected to the browser under
        // that interface.
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kDiidWebBrowserEvents2)
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        if (!m_view)
            return S_OK;
        // Arguments come last-first; a call with too few is ignored.
        const UINT count = params ? params->cArgs : 0;
        // arg(0) is the first declared parameter. For count 7, arg(1) is rgvarg[5] and arg(6) is
        // rgvarg[0]. The index is valid only when count exceeds fromEnd, which each case checks;
        // OnQuit uses no argument, so a null params is harmless.
        auto arg = [&](UINT fromEnd) -> const VARIANT& { return params->rgvarg[count - 1 - fromEnd]; };
        switch (id) {
        case DISPID_BEFORENAVIGATE2:
            // BeforeNavigate2's parameters are browser, URL, flags, target frame, post data,
            // headers and cancel; the browser (0) and post data (4) are not passed on.
            if (count >= 7) {
                // Cancel round-trips: read from the by-reference argument, handed to the view,
                // then written back so the browser sees the view's choice.
                bool cancel = ReadCancel(arg(6));
                m_view->OnBeforeNavigate2(VariantText(arg(1)), VariantNumber(arg(2)), VariantText(arg(3)),
                                          VariantText(arg(5)), &cancel);
                WriteCancel(arg(6), cancel);
            }
            break;
        case DISPID_NEWWINDOW2:
            // Any type other than a by-reference IDispatch skips the call, so ppdispVal is the
            // field that holds the argument.
            if (count >= 2 && arg(0).vt == (VT_BYREF | VT_DISPATCH)) {
                bool cancel = ReadCancel(arg(1));
                m_view->OnNewWindow2(arg(0).ppdispVal, &cancel);
                WriteCancel(arg(1), cancel);
            }
            break;
        case DISPID_DOCUMENTCOMPLETE:
            if (count >= 2)
                m_view->OnDocumentComplete(VariantText(arg(1)));
            break;
        case DISPID_ONQUIT:
            m_view->OnQuit();
            break;
        case DISPID_NAVIGATEERROR:
            // NavigateError's parameters are browser, URL, target frame, status code and cancel,
            // read as arg(1) to arg(4).
            if (count >= 5) {
                bool cancel = ReadCancel(arg(4));
                m_view->OnNavigateError(VariantText(arg(1)), VariantText(arg(2)), VariantNumber(arg(3)), &cancel);
                WriteCancel(arg(4), cancel);
            }
            break;
        default:
            break;
        }
        return S_OK;
    }

private:
    ~BrowserEvents() = default;

    HtmlView* m_view;
};

HtmlView::HtmlView() = default;

// DestroyBrowser checks each member before acting, so it does nothing more after the WM_DESTROY
// teardown and still covers a view whose window was never made.
HtmlView::~HtmlView() {
    if (m_hWnd)
        DestroyWindow();
    DestroyBrowser();
}

// Accepts the create parameters unchanged; an override can edit cs or return FALSE to stop Create.
BOOL HtmlView::PreCreateWindow(CREATESTRUCTW&) {
    return TRUE;
}

bool HtmlView::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                      HWND parent, UINT id) {
    // A second Create on a view that already has a window fails without touching it.
    if (m_hWnd)
        return false;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterViewClass(instance);
    CREATESTRUCTW cs{};
    // A caller-supplied class must already be registered; only the view's own class is registered
    // here.
    cs.lpszClass = className ? className : kViewClass;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = parent;
    // For a child window, hMenu carries the control id.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    cs.hInstance = instance;
    if (!PreCreateWindow(cs))
        return false;
    HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, nullptr);
    if (!hwnd)
        return false;
    // Comes before CreateBrowser, which uses m_hWnd as the browser's parent and for its size.
    // Create returns true even when no browser could be made; m_browser then stays empty and
    // Navigate does nothing.
    SubclassWindow(hwnd);
    CreateBrowser();
    return true;
}

// A failed CoCreateInstance leaves the view with no site and no browser. The sink is connected and
// m_oleObject stored before DoVerb, so events and OnPosRectChange calls during activation already
// reach the view and FitBrowser finds the object.
void HtmlView::CreateBrowser() {
    ComPtr<IOleObject> object;
    if (FAILED(::CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object))))
        return;
    m_site.Attach(new Site(this));
    // The browser reads its ambient properties from the site from the start.
    object->SetClientSite(m_site.Get());
    ComPtr<IPersistStreamInit> persist;
    // InitNew gives the browser an empty, initialised state; a browser without IPersistStreamInit
    // skips it.
    if (SUCCEEDED(object.As(&persist)))
        persist->InitNew();
    object->SetHostNames(L"MyWebBrowser", nullptr);

    ComPtr<IWebBrowser2> browser;
    // The result is unchecked: a browser without IWebBrowser2 leaves m_browser null, and Navigate
    // and GetHtmlDocument then return early.
    object.As(&browser);
    m_events.Attach(new BrowserEvents(this));
    m_eventsConnection = UniqueConnection::Advise(object.Get(), kDiidWebBrowserEvents2, m_events.Get());
    m_oleObject = object;
    m_browser = browser;

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.Get(), 0, m_hWnd, &client);
}

// The sink is disconnected and detached first, so no event reaches the view while the browser
// closes. The browser is then deactivated, closed without saving and cut from its site. The site
// is detached last, so calls made during closing still find the view.
void HtmlView::DestroyBrowser() {
    if (m_events) {
        m_eventsConnection.reset();
        m_events->Detach();
        m_events.Reset();
    }
    if (m_oleObject) {
        ComPtr<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(m_oleObject.As(&inPlace)))
            inPlace->InPlaceDeactivate();
        m_oleObject->Close(OLECLOSE_NOSAVE);
        m_oleObject->SetClientSite(nullptr);
    }
    if (m_site) {
        m_site->Detach();
        m_site.Reset();
    }
    // Every member ends empty, so a second call finds nothing to do.
    m_browser.Reset();
    m_oleObject.Reset();
}

void HtmlView::Navigate(const std::wstring& url) {
    if (!m_browser)
        return;
    UniqueBstr text(url);
    // When the BSTR cannot be made, no navigation is started.
    if (!text)
        return;
    // Flags 0 and empty variants for target frame, post data and headers: a plain navigation
    // inside this view.
    UniqueVariant flags;
    flags.vt = VT_I4;
    flags.lVal = 0;
    UniqueVariant empty;
    m_browser->Navigate(text.get(), &flags, &empty, &empty, &empty);
}

ComPtr<IDispatch> HtmlView::GetHtmlDocument() const {
    // Starts null and stays null when there is no browser.
    ComPtr<IDispatch> document;
    if (m_browser)
        m_browser->get_Document(&document);
    return document;
}

BOOL HtmlView::PreTranslateMessage(MSG* msg) {
    // Only key messages go to the browser's active object; TRUE (S_OK from it) means the key was
    // used and the message must not be dispatched.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_oleObject)
        return FALSE;
    ComPtr<IOleInPlaceActiveObject> active;
    if (FAILED(m_oleObject.As(&active)))
        return FALSE;
    return active->TranslateAccelerator(msg) == S_OK ? TRUE : FALSE;
}

// USERMODE true means run mode, not design mode; UIDEAD false keeps the browser taking input;
// hatching and grab handles are off. Any other id returns false, which Site turns into
// DISP_E_MEMBERNOTFOUND.
bool HtmlView::OnAmbientProperty(DISPID id, VARIANT* result) {
    switch (id) {
    case DISPID_AMBIENT_USERMODE:
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return true;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
        return true;
    default:
        return false;
    }
}

void HtmlView::FitBrowser() {
    if (!m_oleObject || !m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ComPtr<IOleInPlaceObject> inPlace;
    // Position and clip are both the whole client area, so nothing is clipped.
    if (SUCCEEDED(m_oleObject.As(&inPlace)))
        inPlace->SetObjectRects(&client, &client);
}

void HtmlView::FocusBrowser() {
    if (!m_oleObject)
        return;
    ComPtr<IOleInPlaceObject> inPlace;
    HWND browserWindow = nullptr;
    // Focus goes to the browser's own window so keys reach the page, not the host window.
    if (SUCCEEDED(m_oleObject.As(&inPlace)) && SUCCEEDED(inPlace->GetWindow(&browserWindow)) && browserWindow)
        ::SetFocus(browserWindow);
}

void HtmlView::OnPaint() {
    PaintDc dc(m_hWnd);
    // OnDraw runs only with a valid paint DC; PaintDc ends painting when it leaves scope.
    if (dc.get())
        OnDraw(dc);
}

LRESULT HtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // The browser is fitted to the new client area before default handling.
        FitBrowser();
        return Default(message, wParam, lParam);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SETFOCUS:
        // Focus is passed straight on with no default handling.
        FocusBrowser();
        return 0;
    case WM_DESTROY:
        // Teardown runs while the window still exists, so the browser deactivates inside a live
        // parent.
        DestroyBrowser();
        return Default(message, wParam, lParam);
    default:
        return Wnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace fw
