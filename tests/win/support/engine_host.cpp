/*
 * Embeds a WebBrowser control in a window of its own and records what it reports, so tests can
 * check it. The constructor creates the window and a temporary storage, then the OLE object, which
 * it activates in place in the window's client area. It then advises DWebBrowserEvents2 to the
 * host's own IDispatch, and only when every step succeeds is m_browser set. Invoke turns each
 * browser event into a BrowserEvent appended to events, and can cancel navigations.
 * ListenToDocumentClicks connects a separate ClickSink to the current document, and the sink's
 * onclick calls back into OnDocumentClick, which appends to clicks. Input helpers post messages to
 * the page window that FindBrowserWindow finds, then pump for a fixed time.
 */
#include "support/engine_host.h"

#include "support/test_support.h"

#include <exdispid.h>
#include <mshtmdid.h>
#include <servprov.h>
#include <shlguid.h>
#include <shobjidl.h>

using Microsoft::WRL::ComPtr;

namespace testing_support {
namespace {

// HTMLDocumentEvents2; mingw's uuid library lacks it.
constexpr GUID kDocumentEvents2 = {0x3050f613, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// Copies SysStringLen characters rather than stopping at the first null, so embedded nulls are
// kept; a null BSTR gives an empty string.
std::wstring BstrText(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }

// Event arguments can arrive as a VARIANT held by reference (VT_BYREF|VT_VARIANT); one level is
// followed, and anything that does not end in a BSTR gives empty text.
std::wstring RefVariantText(const VARIANTARG& arg) {
    const VARIANT* v = &arg;
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v && v->vt == VT_BSTR ? BstrText(v->bstrVal) : std::wstring();
}

// The class is registered on every call; after the first, RegisterClassW fails because the class
// exists, and the existing class is used. DefWindowProcW as the window procedure means the window
// only hosts the control.
HWND CreateHostWindow(int width, int height, const EngineHost::Placement& where) {
    static const wchar_t kClass[] = L"OrvEngineTestHost";
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
    // With a parent, the window is a child at x,y in the parent's client area; without one, it is
    // a popup at screen x,y. WS_CLIPCHILDREN keeps the host's white background from painting over
    // the control.
    const DWORD style = (where.parent ? WS_CHILD : WS_POPUP) | (where.visible ? WS_VISIBLE : 0) | WS_CLIPCHILDREN;
    HWND hwnd = ::CreateWindowExW(0, kClass, L"engine host", style, where.x, where.y, width, height, where.parent,
                                  nullptr, wc.hInstance, nullptr);
    return hwnd;
}

}  // namespace

// A COM object apart from the host that is advised to a document's HTMLDocumentEvents2. It is
// reference counted on its own, so the document's reference does not depend on the host's
// lifetime, and it forwards only onclick calls that carry a single dispatch argument.
class EngineHost::ClickSink final : public IDispatch {
public:
    explicit ClickSink(EngineHost* host) : m_host(host) {}
    // The sink also answers to the document events IID because the connection point queries the
    // sink for its event interface when Advise is called.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kDocumentEvents2) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Every other event id is acknowledged with S_OK and ignored. m_host is null once the host has
    // been destroyed, so late clicks go nowhere.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_HTMLDOCUMENTEVENTS2_ONCLICK || !params || params->cArgs != 1) return S_OK;
        if (params->rgvarg[0].vt == VT_DISPATCH && m_host) m_host->OnDocumentClick(params->rgvarg[0].pdispVal);
        return S_OK;
    }
    EngineHost* m_host;

private:
    // Starts at one, and m_clickSink takes over that reference through Attach; the sink deletes
    // itself when the last holder releases it.
    ULONG m_refs = 1;
};

// Each failing step returns early and leaves m_browser null, so Created() reports false. The steps
// must run in this order because each one uses what the previous one made.
EngineHost::EngineHost(int width, int height, const Placement& where) {
    ::OleInitialize(nullptr);
    m_window = CreateHostWindow(width, height, where);
    // A null name gives a temporary compound file, removed when released because of
    // STGM_DELETEONRELEASE; OleCreate needs a storage for the object.
    if (FAILED(::StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                                  0, &m_storage)))
        return;
    // The host passes itself as client site, so during creation and activation the control calls
    // back into GetWindow, GetWindowContext and the other site methods.
    if (FAILED(::OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr,
                           static_cast<IOleClientSite*>(this), m_storage.Get(),
                           reinterpret_cast<void**>(m_oleObject.GetAddressOf()))))
        return;
    RECT rc;
    ::GetClientRect(m_window, &rc);
    // In-place activation makes the control create its own windows inside m_window, sized to the
    // client rectangle taken just before.
    if (FAILED(m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, m_window,
                                   &rc)))
        return;
    ComPtr<IWebBrowser2> browser;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    // The browser's events go to the host's own IDispatch (Invoke below); the cookie is kept so
    // the destructor can Unadvise.
    if (FAILED(m_oleObject.As(&browser)) || FAILED(browser.As(&container)) ||
        FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) ||
        FAILED(point->Advise(static_cast<IDispatch*>(this), &m_eventsCookie)))
        return;
    m_browser = browser;
}

// Teardown runs in reverse: the document connection first, then the browser event connection, then
// the OLE object is closed and its client site cleared so it stops calling into the host. The
// window that held the control is destroyed last.
EngineHost::~EngineHost() {
    DisconnectDocument();
    if (m_browser && m_eventsCookie) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(m_browser.As(&container)) &&
            SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
            point->Unadvise(m_eventsCookie);
    }
    m_browser.Reset();
    if (m_oleObject) {
        m_oleObject->Close(OLECLOSE_NOSAVE);
        m_oleObject->SetClientSite(nullptr);
        m_oleObject.Reset();
    }
    m_storage.Reset();
    // The sink can outlive the host while a document still holds it, so its back-pointer is cut
    // before the host's memory goes.
    if (m_clickSink) static_cast<ClickSink*>(m_clickSink.Get())->m_host = nullptr;
    if (m_window) ::DestroyWindow(m_window);
}

// All optional Navigate arguments are null. Success means only that navigation started; progress
// arrives later as events.
bool EngineHost::Navigate(const std::wstring& url) {
    if (!m_browser) return false;
    BSTR b = ::SysAllocString(url.c_str());
    HRESULT hr = m_browser->Navigate(b, nullptr, nullptr, nullptr, nullptr);
    ::SysFreeString(b);
    return SUCCEEDED(hr);
}

// Only first children are followed (GW_CHILD), never siblings, starting from the shell browser's
// window. The result is null when there is no browser, when a lookup fails or when the chain ends
// without that class.
HWND EngineHost::FindBrowserWindow() const {
    ComPtr<IServiceProvider> provider;
    ComPtr<IOleWindow> window;
    HWND hwnd = nullptr;
    if (!m_browser || FAILED(m_browser.As(&provider)) ||
        FAILED(provider->QueryService(SID_SShellBrowser, IID_PPV_ARGS(&window))) || FAILED(window->GetWindow(&hwnd)))
        return nullptr;
    while (hwnd) {
        // The buffer has 261 characters but GetClassNameW is limited to 260, so a terminating null
        // always remains.
        wchar_t name[261] = {};
        ::GetClassNameW(hwnd, name, 260);
        if (std::wstring(name) == L"Internet Explorer_Server") return hwnd;
        hwnd = ::GetWindow(hwnd, GW_CHILD);
    }
    return nullptr;
}

std::vector<BrowserEvent> EngineHost::EventsOf(DISPID id) const {
    std::vector<BrowserEvent> out;
    for (const auto& e : events)
        if (e.id == id) out.push_back(e);
    return out;
}

// Only events at index from or later count. A caller can pass events.size() taken before acting so
// that only a new event satisfies the wait, not an older one. The result is what PumpUntil
// returns.
bool EngineHost::WaitForEvent(DISPID id, DWORD ms, size_t from) {
    return PumpUntil(
        [&] {
            for (size_t i = from; i < events.size(); ++i)
                if (events[i].id == id) return true;
            return false;
        },
        ms);
}

// IUnknown is always answered with the IDispatch base, so identity comparisons see one pointer.
// IOleWindow is answered by the IOleInPlaceSite base and IOleInPlaceUIWindow by the
// IOleInPlaceFrame base, since each derives from the former.
STDMETHODIMP EngineHost::QueryInterface(REFIID riid, void** ppv) {
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch) *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) *ppv = static_cast<IOleInPlaceFrame*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The host serves as its own frame; the AddRef accounts for the pointer handed out in *frame.
// There is no separate document window, so *doc is null, and both position and clip are the whole
// client area.
STDMETHODIMP EngineHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                          LPOLEINPLACEFRAMEINFO info) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *doc = nullptr;
    ::GetClientRect(m_window, pos);
    *clip = *pos;
    info->fMDIApp = FALSE;
    info->hwndFrame = m_window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// Every event that passes the argument checks is recorded; url, status and topLevel are filled
// only for the ids handled below. Events with an unexpected argument count return E_INVALIDARG and
// are not recorded.
STDMETHODIMP EngineHost::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    if (!params) return E_INVALIDARG;
    BrowserEvent event{id, L"", 0, false};
    const UINT n = params->cArgs;
    if (n > 0) {
        const VARIANTARG& first = params->rgvarg[n - 1];  // arguments arrive reversed
        if (first.vt == VT_DISPATCH && first.pdispVal) {
            // COM identity holds only between IUnknown pointers, so both sides are queried for
            // IUnknown first. An event raised for a frame carries that frame's browser, which
            // differs from m_browser, so topLevel stays false.
            ComPtr<IUnknown> a, b;
            first.pdispVal->QueryInterface(IID_PPV_ARGS(&a));
            m_browser.As(&b);
            event.topLevel = a && a == b;
        }
    }
    switch (id) {
    case DISPID_BEFORENAVIGATE2:
        // BeforeNavigate2 has seven parameters, reversed here: rgvarg[5] is the URL (second
        // parameter) and rgvarg[0] is the Cancel flag held by reference (last). Writing
        // VARIANT_TRUE there cancels the navigation; an empty cancelContaining cancels nothing.
        if (n != 7 || params->rgvarg[0].vt != (VT_BYREF | VT_BOOL)) return E_INVALIDARG;
        event.url = RefVariantText(params->rgvarg[5]);
        if (!cancelContaining.empty() && event.url.find(cancelContaining) != std::wstring::npos)
            *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        break;
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_DOCUMENTCOMPLETE:
        // These two events take only the browser and the URL, so after reversal the URL is
        // rgvarg[0].
        if (n != 2) return E_INVALIDARG;
        event.url = RefVariantText(params->rgvarg[0]);
        break;
    case DISPID_NAVIGATEERROR: {
        // NavigateError's parameters are the browser, URL, frame, status code and Cancel, so after
        // reversal the URL is rgvarg[3] and the status is rgvarg[1]; a status that is not VT_I4 is
        // recorded as 0.
        if (n != 5 || params->rgvarg[0].vt != (VT_BYREF | VT_BOOL)) return E_INVALIDARG;
        event.url = RefVariantText(params->rgvarg[3]);
        const VARIANT* status = &params->rgvarg[1];
        if (status->vt == (VT_BYREF | VT_VARIANT)) status = status->pvarVal;
        event.status = status && status->vt == VT_I4 ? status->lVal : 0;
        break;
    }
    default:
        break;
    }
    // Ids that the switch does not handle are recorded too, with an empty url.
    events.push_back(event);
    return S_OK;
}

// ------------------------------------------------------------------ document

bool EngineHost::ListenToDocumentClicks() {
    // Dropping any earlier connection first leaves at most one document connected. A connection
    // belongs to one document, so each newly loaded page needs another call.
    DisconnectDocument();
    ComPtr<IDispatch> doc;
    ComPtr<IConnectionPointContainer> container;
    if (!m_browser || FAILED(m_browser->get_Document(&doc)) || !doc || FAILED(doc.As(&container)) ||
        FAILED(container->FindConnectionPoint(kDocumentEvents2, &m_documentPoint)))
        return false;
    // One sink per host, created on first use and reused for later documents.
    if (!m_clickSink) m_clickSink.Attach(new ClickSink(this));
    // On failure the point is reset, so DisconnectDocument never unadvises a cookie that was not
    // issued.
    if (FAILED(m_documentPoint->Advise(m_clickSink.Get(), &m_documentCookie))) {
        m_documentPoint.Reset();
        return false;
    }
    return true;
}

void EngineHost::DisconnectDocument() {
    // The cookie is cleared along with the point, so a second call does nothing.
    if (m_documentPoint && m_documentCookie) m_documentPoint->Unadvise(m_documentCookie);
    m_documentPoint.Reset();
    m_documentCookie = 0;
}

// Records one DocumentClick per click by walking from srcElement up through its parents. Each tag
// name is recorded, and the walk stops at the first element tagged "A" or "a", whose href is kept;
// it also stops when a tag or parent lookup fails, or at the root where the parent is null. A
// click on a SPAN inside an A inside a DIV gives tags {"SPAN","A"} and the anchor's href.
void EngineHost::OnDocumentClick(IDispatch* eventObject) {
    ComPtr<IHTMLEventObj> event;
    ComPtr<IHTMLElement> element;
    if (!eventObject || FAILED(eventObject->QueryInterface(IID_PPV_ARGS(&event))) ||
        FAILED(event->get_srcElement(&element)))
        return;
    DocumentClick click;
    while (element) {
        BSTR tag = nullptr;
        if (FAILED(element->get_tagName(&tag))) break;
        click.tags.push_back(BstrText(tag));
        ::SysFreeString(tag);
        if (click.tags.back() == L"A" || click.tags.back() == L"a") {
            VARIANT href;
            ::VariantInit(&href);
            BSTR name = ::SysAllocString(L"href");
            // Flags 0 ask for the attribute without case-sensitive matching; only a BSTR value is
            // kept as href.
            if (SUCCEEDED(element->getAttribute(name, 0, &href)) && href.vt == VT_BSTR) click.href = BstrText(href.bstrVal);
            ::SysFreeString(name);
            ::VariantClear(&href);
            break;
        }
        ComPtr<IHTMLElement> parent;
        if (FAILED(element->get_parentElement(&parent))) break;
        element = parent;
    }
    clicks.push_back(click);
    // Setting the event object's returnValue to false cancels the default action of the click,
    // such as following a link.
    if (cancelClicks) {
        VARIANT no;
        no.vt = VT_BOOL;
        no.boolVal = VARIANT_FALSE;
        event->put_returnValue(no);
    }
}

// ------------------------------------------------------------------ input

void EngineHost::ClickAt(POINT pt) {
    // The messages are posted rather than sent, so the page only handles them when messages are
    // pumped. The condition is never true, so the page gets a fixed 100 ms. The point is in the
    // page window's client coordinates.
    HWND page = FindBrowserWindow();
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    ::PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(page, WM_LBUTTONUP, 0, at);
    PumpUntil([] { return false; }, 100);
}

// The centre uses integer halves; for example offsetLeft 10 and width 31 give x = 10 + 15 = 25.
// Elements with zero width or height fail, which covers ones that are not laid out.
bool EngineHost::CentreOf(IHTMLElement* element, POINT* pt) const {
    LONG x = 0, y = 0, w = 0, h = 0;
    if (!element || FAILED(element->get_offsetLeft(&x)) || FAILED(element->get_offsetTop(&y)) ||
        FAILED(element->get_offsetWidth(&w)) || FAILED(element->get_offsetHeight(&h)) || w <= 0 || h <= 0)
        return false;
    *pt = POINT{x + w / 2, y + h / 2};
    return true;
}

// Uses document.all.tags(tag) and then item(index), with a zero-based index. An index past the end
// gives a null item and so nullptr, as does any failed step.
ComPtr<IHTMLElement> EngineHost::Element(const wchar_t* tag, long index) const {
    ComPtr<IDispatch> doc, tagged, item;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IHTMLElementCollection> all, list;
    ComPtr<IHTMLElement> element;
    if (!m_browser || FAILED(m_browser->get_Document(&doc)) || !doc || FAILED(doc.As(&html)) ||
        FAILED(html->get_all(&all)))
        return nullptr;
    VARIANT name;
    name.vt = VT_BSTR;
    name.bstrVal = ::SysAllocString(tag);
    HRESULT hr = all->tags(name, &tagged);
    ::VariantClear(&name);
    if (FAILED(hr) || FAILED(tagged.As(&list))) return nullptr;
    // The second argument of item is left empty, so the first is taken as a position rather than a
    // name.
    VARIANT at, unused;
    at.vt = VT_I4;
    at.lVal = index;
    unused.vt = VT_EMPTY;
    if (FAILED(list->item(at, unused, &item)) || !item || FAILED(item.As(&element))) return nullptr;
    return element;
}

void EngineHost::TypeText(const std::wstring& text) {
    HWND page = FindBrowserWindow();
    // Each UTF-16 unit is posted as its own WM_CHAR, with lParam 1 as a repeat count of one; after
    // that, messages are pumped for 50 ms.
    for (wchar_t c : text) ::PostMessageW(page, WM_CHAR, c, 1);
    PumpUntil([] { return false; }, 50);
}

}  // namespace testing_support
