/*
 * Presents a COM object with the web browser control's interfaces, class ID and window class
 * names, so hosts can embed it, navigate it and sink DWebBrowserEvents2 through m_events. A
 * navigation fires BeforeNavigate2, takes a new number from m_navigation and starts a fetch whose
 * FetchResult is posted to a hidden message-only window. NotifyProc takes that result back on the
 * window's thread and hands it to OnFetched, or handles it as a reload, which builds the Document
 * and fires the completion events. Stop, Refresh and each new navigation bump m_navigation, so
 * older results and code after re-entrant event handlers bail out. In-place activation builds
 * three nested windows, and ServerProc routes painting and input on the innermost one to the
 * current Document.
 */
#include "browser.h"

#include "engine_id.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <shlguid.h>
#include <shobjidl.h>
#include <urlmon.h>

namespace orvfb {
namespace {

// Both this message and kFetched + 1 (reloads) carry a FetchResult that NotifyProc takes ownership
// of.
constexpr UINT kFetched = WM_APP + 1;  // lParam: FetchResult*
const wchar_t kNotifyClass[] = L"OrvBrowserEngineNotify";
const wchar_t kEmbeddingClass[] = L"Shell Embedding";
const wchar_t kDocViewClass[] = L"Shell DocObject View";
const wchar_t kServerClass[] = L"Internet Explorer_Server";

// The static flag registers the four classes once per process; all use DefWindowProcW, and each
// window gets its own procedure after creation through GWLP_WNDPROC.
void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW wc{};
    wc.hInstance = g_module;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.lpszClassName = kNotifyClass;
    ::RegisterClassW(&wc);
    wc.lpszClassName = kEmbeddingClass;
    ::RegisterClassW(&wc);
    wc.lpszClassName = kDocViewClass;
    ::RegisterClassW(&wc);
    wc.lpszClassName = kServerClass;
    ::RegisterClassW(&wc);
}

// Empty document shown for about:blank and after errors.
const char kBlankPage[] = "<html><head><title></title></head><body></body></html>";

std::string ErrorPage(const std::wstring& url, LONG status) {
    // Status 1 to 999 reads as an HTTP code ("HTTP 404"); anything else, such as a failed HRESULT,
    // as eight hex digits, so -1 gives "0xFFFFFFFF".
    const std::string code = status > 0 && status < 1000 ? "HTTP " + std::to_string(status)
                                                          : "0x" + [status] {
                                                                char hex[16];
                                                                snprintf(hex, sizeof(hex), "%08lX", static_cast<unsigned long>(status));
                                                                return std::string(hex);
                                                            }();
    return "<html><head><title>无法显示此页</title></head><body><h2>无法显示此页</h2><p>" + Narrow(url) +
           "</p><p>" + code + "</p></body></html>";
}

// Argument holder for the events: VARIANTs passed by reference, as the
// browser passes them.
struct RefArg {
    // The holder owns the value; Into points the argument at it so a handler can change it, which
    // means the holder must outlive the Fire call.
    Variant value;
    void Into(VARIANTARG& arg) {
        arg.vt = VT_BYREF | VT_VARIANT;
        arg.pvarVal = &value;
    }
};

void SetBstr(RefArg& arg, const std::wstring& text) {
    arg.value.vt = VT_BSTR;
    // release passes ownership of the new BSTR into the variant.
    arg.value.bstrVal = Bstr(text).release();
}

}  // namespace

HRESULT Browser::Create(REFIID riid, void** ppv) {
    ComPtr<Browser> browser;
    // Attach adopts the reference new starts with, so if QueryInterface fails the ComPtr releases
    // it and the object is destroyed; on success the caller holds the only reference.
    browser.Attach(new Browser());
    return browser->QueryInterface(riid, ppv);
}

Browser::Browser() : m_events(this, DIID_DWebBrowserEvents2) {
    RegisterClasses();
    // A message-only window is never shown; it just receives posted fetch results, and its user
    // data points back here so NotifyProc can find this browser.
    m_notify = ::CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
    ::SetWindowLongPtrW(m_notify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(m_notify, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Browser::NotifyProc));
}

Browser::~Browser() {
    // Windows go first, then the document is detached so it no longer points at this browser.
    DestroyWindows();
    if (m_document) m_document->Detach();
    // Results still on their way find no window and are freed by their thread.
    ::DestroyWindow(m_notify);
}

STDMETHODIMP Browser::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The IWebBrowser2 base answers IUnknown, IDispatch and the browser interfaces alike, and
    // kEngineMarker lets callers recognise this engine.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
        riid == IID_IWebBrowser2 || riid == kEngineMarker)
        *ppv = static_cast<IWebBrowser2*>(this);
    else if (riid == IID_IOleObject)
        *ppv = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleInPlaceActiveObject)
        *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IServiceProvider)
        *ppv = static_cast<IServiceProvider*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStorage)
        *ppv = static_cast<IPersistStorage*>(this);
    else if (riid == IID_IPersistStreamInit)
        *ppv = static_cast<IPersistStreamInit*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP Browser::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

// ------------------------------------------------------------------ navigation

STDMETHODIMP Browser::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    if (!url) return E_INVALIDARG;
    // Length comes from SysStringLen, so the whole BSTR is kept, not cut at an embedded null.
    StartNavigation(std::wstring(url, ::SysStringLen(url)));
    return S_OK;
}

STDMETHODIMP Browser::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    const std::wstring text = VariantText(url);
    // An empty or unconvertible URL is refused before any event fires.
    if (text.empty()) return E_INVALIDARG;
    StartNavigation(text);
    return S_OK;
}

void Browser::StartNavigation(const std::wstring& url) {
    // Event handlers may drop the host's last reference; keepAlive keeps this alive until the
    // method returns.
    ComPtr<Browser> keepAlive(this);
    if (FireBeforeNavigate2(url)) return;  // cancelled: nothing is fetched
    QueryAmbient(DISPID_AMBIENT_DLCONTROL);  // asked per navigation, as the real control does
    // Each navigation, Refresh and Stop bumps the counter, and results carrying an older number
    // are dropped: if A gets 5 and a DownloadBegin handler starts B (6), A returns at the check
    // below.
    const unsigned navigation = ++m_navigation;
    m_pendingUrl = url;
    m_busy = true;
    m_readyState = READYSTATE_LOADING;
    FireNoArgs(DISPID_DOWNLOADBEGIN);
    if (navigation != m_navigation) return;  // a handler started another one
    if (url == L"about:blank") {
        auto result = std::make_unique<FetchResult>();
        result->navigation = navigation;
        result->url = result->finalUrl = url;
        result->status = 200;
        result->body = kBlankPage;
        // Posted rather than handled here so the events come later, as with a fetch; if posting
        // fails the unique_ptr frees the result.
        if (::PostMessageW(m_notify, kFetched, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
        return;
    }
    StartFetch(m_notify, kFetched, navigation, url);
}

void Browser::OnFetched(std::unique_ptr<FetchResult> result) {
    // The number is checked again after each event fired below, since any handler may navigate,
    // refresh or stop.
    if (result->navigation != m_navigation) return;  // stopped or superseded
    ComPtr<Browser> keepAlive(this);
    m_busy = false;
    FireNoArgs(DISPID_DOWNLOADCOMPLETE);
    if (result->navigation != m_navigation) return;
    const bool failed = FAILED(result->error) || result->status >= 400;
    if (failed) {
        // The HRESULT wins over the HTTP status: a 404 reports 404 and the notice shows "HTTP
        // 404".
        const LONG status = FAILED(result->error) ? static_cast<LONG>(result->error) : static_cast<LONG>(result->status);
        m_readyState = READYSTATE_COMPLETE;
        // Not cancelled: show a notice page. It fires no completion events:
        // the requested page never arrived.
        if (!FireNavigateError(result->url, status) && result->navigation == m_navigation)
            ShowDocument(Document::Create(this, result->url, ErrorPage(result->url, status)));
        return;
    }
    // The document is set before NavigateComplete2 so handlers can already read it.
    ShowDocument(Document::Create(this, result->finalUrl, result->body));
    m_readyState = READYSTATE_INTERACTIVE;
    FireUrlEvent(DISPID_NAVIGATECOMPLETE2, result->finalUrl);
    if (result->navigation != m_navigation) return;
    if (m_document) {
        Variant title;
        title.vt = VT_BSTR;
        // The title falls back to the URL when the page has none.
        title.bstrVal = Bstr(m_document->Title().empty() ? result->finalUrl : m_document->Title()).release();
        m_events.Fire(DISPID_TITLECHANGE, &title, 1);
    }
    if (result->navigation != m_navigation) return;
    m_readyState = READYSTATE_COMPLETE;
    FireUrlEvent(DISPID_DOCUMENTCOMPLETE, result->finalUrl);
}

void Browser::ShowDocument(ComPtr<Document> doc) {
    // The old document is detached before being dropped, and the page window repaints to show the
    // new one.
    if (m_document) m_document->Detach();
    m_document = std::move(doc);
    if (m_server) ::InvalidateRect(m_server, nullptr, TRUE);
}

STDMETHODIMP Browser::Refresh() {
    // As the real control: a reload fires no BeforeNavigate2,
    // NavigateComplete2 or DocumentComplete, it just shows the page anew.
    if (!m_document) return S_OK;
    const std::wstring url = m_document->Url();
    const unsigned navigation = ++m_navigation;
    m_busy = true;
    FireNoArgs(DISPID_DOWNLOADBEGIN);
    // Posted as kFetched + 1 so NotifyProc only swaps the document and leaves the ready state
    // alone; a failed reload keeps the old page.
    StartFetch(m_notify, kFetched + 1, navigation, url);
    return S_OK;
}

STDMETHODIMP Browser::Stop() {
    // Invalidates any fetch in flight; DownloadComplete fires only while busy, so it pairs with
    // the DownloadBegin already sent.
    ++m_navigation;
    if (m_busy) {
        m_busy = false;
        FireNoArgs(DISPID_DOWNLOADCOMPLETE);
    }
    m_readyState = READYSTATE_COMPLETE;
    return S_OK;
}

// ------------------------------------------------------------------ events

bool Browser::FireBeforeNavigate2(const std::wstring& url) {
    RefArg vUrl, vFlags, vFrame, vPost, vHeaders;
    SetBstr(vUrl, url);
    vFlags.value.vt = VT_I4;
    vFlags.value.lVal = 0;
    SetBstr(vFrame, L"");
    SetBstr(vHeaders, L"");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // IDispatch takes arguments in reverse: the browser comes last at index 6, the cancel flag
    // first at index 0; vPost gets no value.
    VARIANTARG args[7];
    args[6].vt = VT_DISPATCH;
    args[6].pdispVal = static_cast<IWebBrowser2*>(this);
    vUrl.Into(args[5]);
    vFlags.Into(args[4]);
    vFrame.Into(args[3]);
    vPost.Into(args[2]);
    vHeaders.Into(args[1]);
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    m_events.Fire(DISPID_BEFORENAVIGATE2, args, 7);
    // Any handler that set cancel stops the navigation.
    return cancel != VARIANT_FALSE;
}

// Used for NavigateComplete2 and DocumentComplete: browser and URL, reversed as above.
void Browser::FireUrlEvent(DISPID id, const std::wstring& url) {
    RefArg vUrl;
    SetBstr(vUrl, url);
    VARIANTARG args[2];
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = static_cast<IWebBrowser2*>(this);
    vUrl.Into(args[0]);
    m_events.Fire(id, args, 2);
}

bool Browser::FireNavigateError(const std::wstring& url, LONG status) {
    RefArg vUrl, vFrame, vStatus;
    SetBstr(vUrl, url);
    SetBstr(vFrame, L"");
    vStatus.value.vt = VT_I4;
    vStatus.value.lVal = status;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANTARG args[5];
    args[4].vt = VT_DISPATCH;
    args[4].pdispVal = static_cast<IWebBrowser2*>(this);
    vUrl.Into(args[3]);
    vFrame.Into(args[2]);
    vStatus.Into(args[1]);
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    // Cancel here only suppresses the notice page.
    m_events.Fire(DISPID_NAVIGATEERROR, args, 5);
    return cancel != VARIANT_FALSE;
}

void Browser::FireNoArgs(DISPID id) { m_events.Fire(id, nullptr, 0); }

void Browser::QueryAmbient(DISPID id) {
    ComPtr<IDispatch> ambient;
    // Without a site, or one without IDispatch, nothing is asked; the answer is always discarded.
    if (!m_site || FAILED(m_site.As(&ambient))) return;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant result;
    ambient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
}

// ------------------------------------------------------------------ properties

STDMETHODIMP Browser::get_Document(IDispatch** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    // S_FALSE with a null pointer until the first document arrives.
    if (!m_document) return S_FALSE;
    *p = static_cast<IHTMLDocument2*>(m_document.Get());
    (*p)->AddRef();
    return S_OK;
}

// Before any document this reports the URL being loaded.
STDMETHODIMP Browser::get_LocationURL(BSTR* p) { return ReturnBstr(m_document ? m_document->Url() : m_pendingUrl, p); }

STDMETHODIMP Browser::get_LocationName(BSTR* p) {
    // Document title, else its URL; empty with no document.
    return ReturnBstr(m_document ? (m_document->Title().empty() ? m_document->Url() : m_document->Title()) : L"", p);
}

STDMETHODIMP Browser::get_Busy(VARIANT_BOOL* p) {
    if (!p) return E_POINTER;
    *p = m_busy ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP Browser::get_ReadyState(READYSTATE* p) {
    if (!p) return E_POINTER;
    *p = m_readyState;
    return S_OK;
}

STDMETHODIMP Browser::get_Application(IDispatch** p) {
    if (!p) return E_POINTER;
    *p = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP Browser::get_Silent(VARIANT_BOOL* p) { *p = m_silent; return S_OK; }
STDMETHODIMP Browser::put_Silent(VARIANT_BOOL v) { m_silent = v; return S_OK; }
STDMETHODIMP Browser::get_RegisterAsDropTarget(VARIANT_BOOL* p) { *p = m_dropTarget; return S_OK; }
STDMETHODIMP Browser::put_RegisterAsDropTarget(VARIANT_BOOL v) { m_dropTarget = v; return S_OK; }

// ------------------------------------------------------------------ OLE embedding

STDMETHODIMP Browser::SetClientSite(IOleClientSite* site) {
    // A null site clears both pointers; a site without IOleInPlaceSite leaves m_inPlaceSite empty,
    // and DoVerb then fails.
    m_site = site;
    m_inPlaceSite.Reset();
    if (site) site->QueryInterface(IID_PPV_ARGS(&m_inPlaceSite));
    return S_OK;
}

STDMETHODIMP Browser::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = m_site.Get();
    if (*site) (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP Browser::Close(DWORD) {
    // Stops loading first so no result lands after the windows are gone.
    Stop();
    InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP Browser::GetMoniker(DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::GetClipboardData(DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW &&
        verb != OLEIVERB_PRIMARY)
        return verb == OLEIVERB_HIDE ? (m_embedding ? (::ShowWindow(m_embedding, SW_HIDE), S_OK) : S_OK)
                                     : OLEOBJ_S_INVALIDVERB;
    if (site && site != m_site.Get()) SetClientSite(site);
    // Already active: showing the windows again is enough.
    if (m_embedding) {
        ::ShowWindow(m_embedding, SW_SHOW);
        return S_OK;
    }
    if (!m_inPlaceSite || m_inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
    m_inPlaceSite->OnInPlaceActivate();
    HWND siteWindow = nullptr;
    // The site's window is preferred; the parent passed in is the fallback.
    if (FAILED(m_inPlaceSite->GetWindow(&siteWindow)) || !siteWindow) siteWindow = parent;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> doc;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof(info);
    // The site's position wins; the rectangle passed in is used only when the site gives none.
    if (FAILED(m_inPlaceSite->GetWindowContext(&frame, &doc, &pos, &clip, &info)) && rect) pos = *rect;
    if (!siteWindow || !CreateWindows(siteWindow, pos)) return E_FAIL;
    // Only the UI and primary verbs go on to UI activation.
    if (verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) m_inPlaceSite->OnUIActivate();
    return S_OK;
}

STDMETHODIMP Browser::EnumVerbs(IEnumOLEVERB** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::GetUserClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_WebBrowser;
    return S_OK;
}

STDMETHODIMP Browser::GetUserType(DWORD, LPOLESTR* out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::SetExtent(DWORD aspect, SIZEL* size) {
    // Only the content aspect is kept, and only when a size is given.
    if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
    m_extent = *size;
    return S_OK;
}

STDMETHODIMP Browser::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
    *size = m_extent;
    return S_OK;
}

STDMETHODIMP Browser::Advise(IAdviseSink*, DWORD* cookie) {
    if (cookie) *cookie = 0;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::EnumAdvise(IEnumSTATDATA** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}

STDMETHODIMP Browser::GetWindow(HWND* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = m_embedding;
    return m_embedding ? S_OK : E_FAIL;
}

STDMETHODIMP Browser::InPlaceDeactivate() {
    if (!m_embedding) return S_OK;
    DestroyWindows();
    if (m_inPlaceSite) m_inPlaceSite->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP Browser::SetObjectRects(LPCRECT pos, LPCRECT) {
    if (!pos) return E_POINTER;
    // Only the outer window moves; FrameProc's WM_SIZE handling then resizes the ones inside.
    if (m_embedding)
        ::MoveWindow(m_embedding, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
}

STDMETHODIMP Browser::TranslateAccelerator(MSG* msg) {
    // Keys go to the document first; S_FALSE without one lets the host handle them.
    return m_document ? m_document->TranslateAccelerator(msg) : S_FALSE;
}

STDMETHODIMP Browser::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Browser::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the events interface m_events was built for can be connected.
    if (riid != m_events.Iid()) return CONNECT_E_NOCONNECTION;
    *out = &m_events;
    m_events.AddRef();
    return S_OK;
}

STDMETHODIMP Browser::QueryService(REFGUID service, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The shell browser's window is the "Shell Embedding" window, whose
    // first-child chain leads to the page window.
    if (service == SID_SShellBrowser && (riid == IID_IOleWindow || riid == IID_IUnknown))
        return QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}

STDMETHODIMP Browser::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    // Nothing is written, so the size needed is zero.
    size->QuadPart = 0;
    return S_OK;
}

// ------------------------------------------------------------------ windows

bool Browser::CreateWindows(HWND parent, const RECT& rect) {
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Three nested windows, embedding, doc view and server, each filling its parent; the outer
    // takes the given position.
    m_embedding = ::CreateWindowExW(0, kEmbeddingClass, L"", child, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, parent, nullptr, g_module, nullptr);
    if (!m_embedding) return false;
    RECT client{};
    ::GetClientRect(m_embedding, &client);
    m_docView = ::CreateWindowExW(0, kDocViewClass, L"", child, 0, 0, client.right, client.bottom, m_embedding,
                                  nullptr, g_module, nullptr);
    m_server = ::CreateWindowExW(0, kServerClass, L"", child | WS_TABSTOP, 0, 0, client.right, client.bottom,
                                 m_docView, nullptr, g_module, nullptr);
    // Each window gets this browser in its user data; the server takes ServerProc, the other two
    // FrameProc.
    for (HWND hwnd : {m_embedding, m_docView, m_server}) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(hwnd == m_server ? &Browser::ServerProc : &Browser::FrameProc));
    }
    ::InvalidateRect(m_server, nullptr, TRUE);
    return m_docView && m_server;
}

void Browser::DestroyWindows() {
    // Destroying the outer window also destroys its children, so only it is destroyed and all
    // three handles cleared.
    if (m_embedding) ::DestroyWindow(m_embedding);
    m_embedding = m_docView = m_server = nullptr;
}

LRESULT CALLBACK Browser::NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kFetched || msg == kFetched + 1) {
        // Adopted before anything else so the result is freed on every path, including no browser.
        std::unique_ptr<FetchResult> result(reinterpret_cast<FetchResult*>(lp));
        auto* self = reinterpret_cast<Browser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return 0;
        if (msg == kFetched) {
            self->OnFetched(std::move(result));
        } else if (result->navigation == self->m_navigation) {  // a reload
            ComPtr<Browser> keepAlive(self);
            self->m_busy = false;
            self->FireNoArgs(DISPID_DOWNLOADCOMPLETE);
            if (SUCCEEDED(result->error) && result->status < 400 && result->navigation == self->m_navigation)
                self->ShowDocument(Document::Create(self, result->finalUrl, result->body));
        }
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// "Shell Embedding" and "Shell DocObject View": each keeps its one child
// filling its client area.
LRESULT CALLBACK Browser::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        // WM_SIZE carries the new client width in the low word and height in the high word.
        if (HWND child = ::GetWindow(hwnd, GW_CHILD)) ::MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    // Returning 1 reports the background erased, so nothing is drawn under the page window.
    if (msg == WM_ERASEBKGND) return 1;
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Browser::ServerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Browser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages reaching a window that is not the current server fall back to the default
    // procedure.
    if (!self || self->m_server != hwnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
    ComPtr<Browser> keepAlive(self);
    return self->OnServerMessage(hwnd, msg, wp, lp);
}

LRESULT Browser::OnServerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A local reference keeps the document alive even if a handler replaces m_document
    // mid-message.
    ComPtr<Document> doc = m_document;
    switch (msg) {
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        ::InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTARROWS;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
        ::SetFocus(hwnd);
        return 0;
    case WM_LBUTTONUP:
        // Coordinates go through short so positions left of or above the window stay negative.
        if (doc) doc->OnMouseUp(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
        return 0;  // no context menu
    case WM_CHAR:
        if (doc) doc->OnChar(static_cast<wchar_t>(wp));
        return 0;
    case WM_KEYDOWN:
        // Keys the document does not take fall through to the default procedure.
        if (doc && doc->OnKeyDown(static_cast<UINT>(wp))) return 0;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void Browser::OnPaint(HWND hwnd) {
    fw::PaintDc dc(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    if (client.right > 0 && client.bottom > 0) {
        // Drawing goes to an off-screen bitmap that is then copied in one step; the bitmap is made
        // from the window's DC so it shares the screen's colour format, and an empty client area
        // draws nothing.
        fw::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
        fw::UniqueGdiObject bitmap(::CreateCompatibleBitmap(dc, client.right, client.bottom));
        fw::SelectedObject selected(memory.get(), bitmap.get());
        if (m_document) m_document->Paint(memory.get(), client);
        else ::FillRect(memory.get(), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
    }
}

}  // namespace orvfb
