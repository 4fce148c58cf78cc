#include "login/web_browser_base.h"

#include "framework/browser_events.h"
#include "framework/com_object.h"
#include "framework/com_owners.h"

#include <exdispid.h>
#include <ocidl.h>
#include <shlguid.h>
#include <shobjidl.h>

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kPageWindowClass[] = L"Internet Explorer_Server";

// Arguments of the two events we read, counted as the browser sends them.
constexpr UINT kBeforeNavigateArgs = 7;
constexpr UINT kDocumentCompleteArgs = 2;

// Which of the five parts answers an interface id; the order of the tests is
// the order the host answers in.
enum class Part { None, ClientSite, Dispatch, UIHandler, InPlaceSite, Frame };

Part PartFor(REFIID riid) {
    if (riid == IID_IOleClientSite)
        return Part::ClientSite;
    if (riid == IID_IUnknown || riid == IID_IDispatch)
        return Part::Dispatch;
    if (riid == IID_IDocHostUIHandler)
        return Part::UIHandler;
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        return Part::InPlaceSite;
    if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
        return Part::Frame;
    return Part::None;
}

template <typename T>
void* PartOf(T* object, Part part) {
    switch (part) {
    case Part::ClientSite:
        return static_cast<IOleClientSite*>(object);
    case Part::Dispatch:
        return static_cast<IDispatch*>(object);
    case Part::UIHandler:
        return static_cast<IDocHostUIHandler*>(object);
    case Part::InPlaceSite:
        return static_cast<IOleInPlaceSite*>(object);
    case Part::Frame:
        return static_cast<IOleInPlaceFrame*>(object);
    case Part::None:
        break;
    }
    return nullptr;
}

template <typename T>
void ClearOut(T** out) {
    if (out)
        *out = nullptr;
}

}  // namespace

// What the browser is given as client site and event sink. It forwards to the
// host while the host lives; the host detaches it when it goes, and from then
// on every call is answered here without touching the host. The browser may
// keep its references as long as it likes.
class CWebBrowserBase::SiteLink final
    : public fw::ComObject<IDispatch, IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IDocHostUIHandler> {
public:
    explicit SiteLink(CWebBrowserBase* host) : m_host(host) {}
    void Detach() { m_host = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = PartOf(this, PartFor(riid));
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count)
            *count = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        ClearOut(info);
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argErr) override {
        if (!m_host)
            return S_OK;
        // The host may be deleted inside the event: this link stays alive
        // until the call is over, and reads nothing of the host afterwards.
        ComPtr<SiteLink> keepAlive(this);
        return Host<IDispatch>()->Invoke(id, riid, lcid, flags, params, result, excepInfo, argErr);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return m_host ? Host<IOleClientSite>()->SaveObject() : E_UNEXPECTED; }
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** ppmk) override {
        ClearOut(ppmk);
        return m_host ? Host<IOleClientSite>()->GetMoniker(assign, which, ppmk) : E_UNEXPECTED;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        ClearOut(container);
        return m_host ? Host<IOleClientSite>()->GetContainer(container) : E_UNEXPECTED;
    }
    STDMETHODIMP ShowObject() override { return m_host ? Host<IOleClientSite>()->ShowObject() : E_UNEXPECTED; }
    STDMETHODIMP OnShowWindow(BOOL show) override {
        return m_host ? Host<IOleClientSite>()->OnShowWindow(show) : E_UNEXPECTED;
    }
    STDMETHODIMP RequestNewObjectLayout() override {
        return m_host ? Host<IOleClientSite>()->RequestNewObjectLayout() : E_UNEXPECTED;
    }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        if (hwnd)
            *hwnd = nullptr;
        return m_host ? Host<IOleInPlaceSite>()->GetWindow(hwnd) : E_UNEXPECTED;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL enter) override {
        return m_host ? Host<IOleInPlaceSite>()->ContextSensitiveHelp(enter) : E_UNEXPECTED;
    }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override {
        return m_host ? Host<IOleInPlaceSite>()->CanInPlaceActivate() : S_FALSE;
    }
    STDMETHODIMP OnInPlaceActivate() override {
        return m_host ? Host<IOleInPlaceSite>()->OnInPlaceActivate() : E_UNEXPECTED;
    }
    STDMETHODIMP OnUIActivate() override { return m_host ? Host<IOleInPlaceSite>()->OnUIActivate() : E_UNEXPECTED; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        ClearOut(frame);
        ClearOut(doc);
        if (!m_host)
            return E_UNEXPECTED;
        // The browser keeps the frame: it gets this link's, and the host's goes
        // when this call ends.
        ComPtr<IOleInPlaceFrame> hostFrame;
        const HRESULT hr =
            Host<IOleInPlaceSite>()->GetWindowContext(frame ? hostFrame.GetAddressOf() : nullptr, doc, pos, clip, info);
        if (frame && hostFrame) {
            *frame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
        }
        return hr;
    }
    STDMETHODIMP Scroll(SIZE extent) override { return m_host ? Host<IOleInPlaceSite>()->Scroll(extent) : E_UNEXPECTED; }
    STDMETHODIMP OnUIDeactivate(BOOL undoable) override {
        return m_host ? Host<IOleInPlaceSite>()->OnUIDeactivate(undoable) : E_UNEXPECTED;
    }
    STDMETHODIMP OnInPlaceDeactivate() override {
        return m_host ? Host<IOleInPlaceSite>()->OnInPlaceDeactivate() : E_UNEXPECTED;
    }
    STDMETHODIMP DiscardUndoState() override {
        return m_host ? Host<IOleInPlaceSite>()->DiscardUndoState() : E_UNEXPECTED;
    }
    STDMETHODIMP DeactivateAndUndo() override {
        return m_host ? Host<IOleInPlaceSite>()->DeactivateAndUndo() : E_UNEXPECTED;
    }
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        return m_host ? Host<IOleInPlaceSite>()->OnPosRectChange(rect) : E_UNEXPECTED;
    }

    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT border) override {
        return m_host ? Host<IOleInPlaceFrame>()->GetBorder(border) : E_UNEXPECTED;
    }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override {
        return m_host ? Host<IOleInPlaceFrame>()->RequestBorderSpace(widths) : E_UNEXPECTED;
    }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
        return m_host ? Host<IOleInPlaceFrame>()->SetBorderSpace(widths) : E_UNEXPECTED;
    }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR name) override {
        return m_host ? Host<IOleInPlaceFrame>()->SetActiveObject(active, name) : S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override {
        return m_host ? Host<IOleInPlaceFrame>()->InsertMenus(menu, widths) : E_UNEXPECTED;
    }
    STDMETHODIMP SetMenu(HMENU menu, HOLEMENU oleMenu, HWND active) override {
        return m_host ? Host<IOleInPlaceFrame>()->SetMenu(menu, oleMenu, active) : E_UNEXPECTED;
    }
    STDMETHODIMP RemoveMenus(HMENU menu) override {
        return m_host ? Host<IOleInPlaceFrame>()->RemoveMenus(menu) : E_UNEXPECTED;
    }
    STDMETHODIMP SetStatusText(LPCOLESTR text) override {
        return m_host ? Host<IOleInPlaceFrame>()->SetStatusText(text) : E_UNEXPECTED;
    }
    STDMETHODIMP EnableModeless(BOOL enable) override {
        return m_host ? Host<IOleInPlaceFrame>()->EnableModeless(enable) : E_UNEXPECTED;
    }
    STDMETHODIMP TranslateAccelerator(LPMSG msg, WORD id) override {
        return m_host ? Host<IOleInPlaceFrame>()->TranslateAccelerator(msg, id) : S_FALSE;
    }

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* reserved) override {
        return m_host ? Host<IDocHostUIHandler>()->ShowContextMenu(id, pt, target, reserved) : S_FALSE;
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
        return m_host ? Host<IDocHostUIHandler>()->GetHostInfo(info) : E_UNEXPECTED;
    }
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                        IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) override {
        return m_host ? Host<IDocHostUIHandler>()->ShowUI(id, active, command, frame, doc) : S_FALSE;
    }
    STDMETHODIMP HideUI() override { return m_host ? Host<IDocHostUIHandler>()->HideUI() : E_UNEXPECTED; }
    STDMETHODIMP UpdateUI() override { return m_host ? Host<IDocHostUIHandler>()->UpdateUI() : E_UNEXPECTED; }
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override {
        return m_host ? Host<IDocHostUIHandler>()->OnDocWindowActivate(activate) : E_UNEXPECTED;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override {
        return m_host ? Host<IDocHostUIHandler>()->OnFrameWindowActivate(activate) : E_UNEXPECTED;
    }
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override {
        return m_host ? Host<IDocHostUIHandler>()->ResizeBorder(border, window, frameWindow) : E_UNEXPECTED;
    }
    STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD cmdId) override {
        return m_host ? Host<IDocHostUIHandler>()->TranslateAccelerator(msg, group, cmdId) : S_FALSE;
    }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override {
        ClearOut(key);
        return m_host ? Host<IDocHostUIHandler>()->GetOptionKeyPath(key, reserved) : E_UNEXPECTED;
    }
    STDMETHODIMP GetDropTarget(IDropTarget* dropTarget, IDropTarget** out) override {
        ClearOut(out);
        return m_host ? Host<IDocHostUIHandler>()->GetDropTarget(dropTarget, out) : E_UNEXPECTED;
    }
    STDMETHODIMP GetExternal(IDispatch** out) override {
        ClearOut(out);
        return m_host ? Host<IDocHostUIHandler>()->GetExternal(out) : E_UNEXPECTED;
    }
    STDMETHODIMP TranslateUrl(DWORD reserved, LPWSTR url, LPWSTR* out) override {
        ClearOut(out);
        return m_host ? Host<IDocHostUIHandler>()->TranslateUrl(reserved, url, out) : S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject* in, IDataObject** out) override {
        ClearOut(out);
        return m_host ? Host<IDocHostUIHandler>()->FilterDataObject(in, out) : S_FALSE;
    }

private:
    ~SiteLink() override = default;

    template <typename I>
    I* Host() const {
        return static_cast<I*>(m_host);
    }

    CWebBrowserBase* m_host;
};

CWebBrowserBase::CWebBrowserBase() {
    // The thread keeps OLE for its life: the browser's code may be called
    // (and its module kept loaded) after this host is gone.
    if (FAILED(::OleInitialize(nullptr)))
        return;
    if (FAILED(::StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &m_storage)))
        return;
    m_link.Attach(new SiteLink(this));
    ComPtr<IOleObject> object;
    if (FAILED(::OleCreate(fw::kClsidWebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr,
                           static_cast<IOleClientSite*>(m_link.Get()), m_storage.Get(),
                           reinterpret_cast<void**>(object.GetAddressOf()))) ||
        !object)
        return;
    m_oleObject = object;
    m_oleObject.As(&m_inPlaceObject);
}

CWebBrowserBase::~CWebBrowserBase() {
    // No events once the host starts to go, then the object closed and its
    // site taken away; only then does the link stop forwarding.
    DisconnectEvents();
    if (m_oleObject) {
        m_oleObject->Close(OLECLOSE_NOSAVE);
        m_oleObject->SetClientSite(nullptr);
    }
    if (m_link)
        m_link->Detach();
    m_webBrowser.Reset();
    m_inPlaceObject.Reset();
    m_oleObject.Reset();
    m_storage.Reset();
    m_link.Reset();
}

void CWebBrowserBase::DisconnectEvents() {
    m_events.reset();
}

// ------------------------------------------------------------------ IUnknown

STDMETHODIMP CWebBrowserBase::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = PartOf(this, PartFor(riid));
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CWebBrowserBase::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&m_refCount));
}

STDMETHODIMP_(ULONG) CWebBrowserBase::Release() {
    return static_cast<ULONG>(::InterlockedDecrement(&m_refCount));
}

// ------------------------------------------------------------------ IDispatch

STDMETHODIMP CWebBrowserBase::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    ClearOut(info);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) {
    // Arguments come last-first. An event whose arguments are not what the
    // browser sends is not read.
    switch (dispIdMember) {
    case DISPID_BEFORENAVIGATE2: {
        if (!params || !params->rgvarg || params->cArgs != kBeforeNavigateArgs)
            return DISP_E_BADPARAMCOUNT;
        std::wstring url;
        VARIANT_BOOL* cancel = fw::BoolOut(params->rgvarg[0]);
        if (!fw::ReadUrlArg(params->rgvarg[5], &url) || !cancel)
            return DISP_E_TYPEMISMATCH;
        // The handler may delete this host: nothing of it is read afterwards.
        OnBeforeNavigate(url, cancel);
        return S_OK;
    }
    case DISPID_DOCUMENTCOMPLETE: {
        if (!params || !params->rgvarg || params->cArgs != kDocumentCompleteArgs)
            return DISP_E_BADPARAMCOUNT;
        std::wstring url;
        if (!fw::ReadUrlArg(params->rgvarg[0], &url))
            return DISP_E_TYPEMISMATCH;
        OnDocumentComplete(url);
        return S_OK;
    }
    default:
        return E_NOTIMPL;
    }
}

HWND CWebBrowserBase::GetHostWindow() {
    return nullptr;
}

void CWebBrowserBase::OnDocumentComplete(const std::wstring&) {}

void CWebBrowserBase::OnBeforeNavigate(const std::wstring&, VARIANT_BOOL*) {}

// ------------------------------------------------------------------ IOleClientSite

STDMETHODIMP CWebBrowserBase::SaveObject() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    ClearOut(ppmk);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetContainer(IOleContainer** ppContainer) {
    ClearOut(ppContainer);
    return E_FAIL;
}

STDMETHODIMP CWebBrowserBase::ShowObject() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::OnShowWindow(BOOL) {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::RequestNewObjectLayout() {
    return S_OK;
}

// ------------------------------------------------------------------ IOleWindow, IOleInPlaceSite

STDMETHODIMP CWebBrowserBase::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = GetHostWindow();
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::CanInPlaceActivate() {
    return m_inPlaceActive ? S_OK : S_FALSE;
}

STDMETHODIMP CWebBrowserBase::OnInPlaceActivate() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::OnUIActivate() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) {
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo)
        return E_POINTER;
    *ppFrame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *ppDoc = nullptr;
    const HWND host = GetHostWindow();
    ::GetClientRect(host, &m_rect);
    *lprcPosRect = m_rect;
    *lprcClipRect = m_rect;
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = ::GetParent(host);
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::Scroll(SIZE) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::OnUIDeactivate(BOOL) {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::OnInPlaceDeactivate() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::DiscardUndoState() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::DeactivateAndUndo() {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::OnPosRectChange(LPCRECT) {
    // The host decides the browser's place (SetBrowserRect).
    return S_OK;
}

// ------------------------------------------------------------------ IOleInPlaceFrame

STDMETHODIMP CWebBrowserBase::GetBorder(LPRECT lprectBorder) {
    if (!lprectBorder)
        return E_POINTER;
    ::GetClientRect(GetHostWindow(), &m_rect);
    *lprectBorder = m_rect;
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::RequestBorderSpace(LPCBORDERWIDTHS) {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::SetBorderSpace(LPCBORDERWIDTHS) {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::SetMenu(HMENU, HOLEMENU, HWND) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::RemoveMenus(HMENU) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::SetStatusText(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::EnableModeless(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::TranslateAccelerator(LPMSG, WORD) {
    return E_NOTIMPL;
}

// ------------------------------------------------------------------ IDocHostUIHandler

STDMETHODIMP CWebBrowserBase::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DOUTERBORDER;
    return S_OK;
}

STDMETHODIMP CWebBrowserBase::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                     IOleInPlaceUIWindow*) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::HideUI() {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::UpdateUI() {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::OnDocWindowActivate(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::OnFrameWindowActivate(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    ClearOut(key);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    ClearOut(ppDropTarget);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetExternal(IDispatch** ppDispatch) {
    ClearOut(ppDispatch);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    ClearOut(translated);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::FilterDataObject(IDataObject*, IDataObject** out) {
    ClearOut(out);
    return E_NOTIMPL;
}

// ------------------------------------------------------------------ own operations

BOOL CWebBrowserBase::ActivateInPlace() {
    if (!m_oleObject)
        return FALSE;
    if (m_rect.right - m_rect.left == 0 || m_rect.bottom - m_rect.top == 0)
        ::GetClientRect(GetHostWindow(), &m_rect);
    if (m_inPlaceActive)
        return TRUE;
    // CanInPlaceActivate, asked during DoVerb, answers by this flag.
    m_inPlaceActive = true;
    if (FAILED(m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_link.Get()), 0,
                                   GetHostWindow(), &m_rect)))
        return FALSE;

    // Kept, so that the host can disconnect before it goes.
    m_events = fw::UniqueConnection::Advise(GetWebBrowser(), fw::kDiidWebBrowserEvents2,
                                            static_cast<IDispatch*>(m_link.Get()));
    return m_events ? TRUE : FALSE;
}

BOOL CWebBrowserBase::SetBrowserRect(const RECT& rc) {
    if (m_inPlaceActive) {
        if (!m_oleObject || !m_inPlaceObject)
            return FALSE;
        // Pixels, as the browser is given them; no HIMETRIC conversion.
        SIZEL size{rc.right - rc.left, rc.bottom - rc.top};
        if (FAILED(m_oleObject->SetExtent(DVASPECT_CONTENT, &size)) ||
            FAILED(m_inPlaceObject->SetObjectRects(&rc, &rc)))
            return FALSE;
    }
    m_rect = rc;
    return TRUE;
}

BOOL CWebBrowserBase::NavigateTo(const std::wstring& url) {
    IWebBrowser2* browser = GetWebBrowser();
    if (!browser)
        return FALSE;
    fw::UniqueBstr text(url);
    fw::UniqueVariant none;
    return SUCCEEDED(browser->Navigate(text.get(), &none, &none, &none, &none)) ? TRUE : FALSE;
}

IWebBrowser2* CWebBrowserBase::GetWebBrowser() {
    if (!m_webBrowser && m_oleObject)
        m_oleObject.As(&m_webBrowser);
    return m_webBrowser.Get();
}

HWND CWebBrowserBase::FindBrowserWindow() {
    IWebBrowser2* browser = GetWebBrowser();
    ComPtr<IServiceProvider> services;
    ComPtr<IOleWindow> shellWindow;
    HWND hwnd = nullptr;
    if (!browser || FAILED(browser->QueryInterface(IID_PPV_ARGS(&services))) ||
        FAILED(services->QueryService(SID_SShellBrowser, IID_PPV_ARGS(&shellWindow))) ||
        FAILED(shellWindow->GetWindow(&hwnd)))
        return nullptr;
    while (hwnd) {
        wchar_t name[260] = {};
        ::GetClassNameW(hwnd, name, 260);
        if (::wcscmp(name, kPageWindowClass) == 0)
            return hwnd;
        hwnd = ::GetWindow(hwnd, GW_CHILD);
    }
    return nullptr;
}
