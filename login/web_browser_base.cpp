/*
 * Hosts the browser control in place. The constructor starts OLE and creates the browser object on
 * a temporary storage, handing it a SiteLink rather than this object as its site. ActivateInPlace
 * activates the object in the host window and connects the browser's events to the link, which
 * forwards them to Invoke. Invoke reads the URL from two events and passes it to OnBeforeNavigate
 * or OnDocumentComplete, which are empty here. GetHostWindow, which returns null in this class,
 * supplies the window used by the layout answers.
 */
#include "login/web_browser_base.h"

#include "framework/browser_events.h"
#include "framework/com_object.h"
#include "framework/com_owners.h"
#include "login/site_link.h"

#include <exdispid.h>
#include <ocidl.h>
#include <shlguid.h>
#include <shobjidl.h>

using Microsoft::WRL::ComPtr;

namespace {

// The class name of the window that shows the page; FindBrowserWindow walks down to it.
constexpr wchar_t kPageWindowClass[] = L"Internet Explorer_Server";

// Arguments of the two events we read, counted as the browser sends them.
constexpr UINT kBeforeNavigateArgs = 7;
constexpr UINT kDocumentCompleteArgs = 2;

}  // namespace

// Any failing step returns early and leaves the later members empty. ActivateInPlace,
// GetWebBrowser and NavigateTo then find no m_oleObject and return FALSE or null.
CWebBrowserBase::CWebBrowserBase() {
    // The thread keeps OLE for its life: the browser's code may be called
    // (and its module kept loaded) after this host is gone.
    if (FAILED(::OleInitialize(nullptr)))
        return;
    // A null name makes a temporary compound file with a unique name, which serves as the browser
    // object's storage.
    if (FAILED(::StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &m_storage)))
        return;
    // Attach takes the link's initial reference without adding another, so m_link alone owns it.
    m_link.Attach(new login::SiteLink(this));
    ComPtr<IOleObject> object;
    // The link, not this host, is the client site, so the references the browser keeps on its site
    // hold the link and not the host.
    if (FAILED(::OleCreate(fw::kClsidWebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr,
                           static_cast<IOleClientSite*>(m_link.Get()), m_storage.Get(),
                           reinterpret_cast<void**>(object.GetAddressOf()))) ||
        !object)
        return;
    m_oleObject = object;
    // As may fail and leave m_inPlaceObject null; SetBrowserRect then returns FALSE once the
    // object is in place.
    m_oleObject.As(&m_inPlaceObject);
}

CWebBrowserBase::~CWebBrowserBase() {
    // No events once the host starts to go, then the object closed and its
    // site taken away; only then does the link stop forwarding.
    DisconnectEvents();
    if (m_oleObject) {
        // Close runs while the link still forwards, so site calls made during closing still reach
        // this host.
        m_oleObject->Close(OLECLOSE_NOSAVE);
        m_oleObject->SetClientSite(nullptr);
    }
    if (m_link)
        m_link->Detach();
    // m_link is released last; the link itself lives on for as long as the browser still holds
    // references to it.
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
    *ppv = login::SitePartOf(this, login::SitePartFor(riid));
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// The count only goes up and down; reaching zero deletes nothing, so the host's lifetime is set by
// its owner and not by COM references.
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
    fw::ClearOut(info);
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
        // With seven arguments sent last-first, index 0 is the last one, Cancel, and index 5 is
        // the second one, the URL.
        VARIANT_BOOL* cancel = fw::BoolOut(params->rgvarg[0]);
        // A URL or Cancel of the wrong variant type returns DISP_E_TYPEMISMATCH, and the handler
        // does not run.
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
        // With two arguments, index 0 is the URL and index 1 is the first argument, the frame's
        // object.
        if (!fw::ReadUrlArg(params->rgvarg[0], &url))
            return DISP_E_TYPEMISMATCH;
        OnDocumentComplete(url);
        return S_OK;
    }
    default:
        return E_NOTIMPL;
    }
}

// Null here; GetClientRect on a null window fails and leaves m_rect as it was.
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
    fw::ClearOut(ppmk);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetContainer(IOleContainer** ppContainer) {
    fw::ClearOut(ppContainer);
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
    // S_FALSE until ActivateInPlace has set the flag, so an activation started any other way is
    // refused.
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
    // All five out-pointers are required; one null fails the whole call before anything is
    // written.
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo)
        return E_POINTER;
    *ppFrame = static_cast<IOleInPlaceFrame*>(this);
    // The caller must release this frame reference; SiteLink replaces it with itself and lets this
    // one go.
    AddRef();
    *ppDoc = nullptr;
    // Position and clip are both the host window's whole client area, cached in m_rect; with a
    // null window, m_rect keeps its old value.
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
    // Reports the host's client area as the border and refreshes m_rect, as GetWindowContext does.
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

// The flags are OR-ed in, which keeps any the caller set beforehand.
STDMETHODIMP CWebBrowserBase::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (!pInfo)
        return E_POINTER;
    // The page scales with the display, as the rest of the login does.
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DOUTERBORDER | DOCHOSTUIFLAG_DPI_AWARE;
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
    fw::ClearOut(key);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    fw::ClearOut(ppDropTarget);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::GetExternal(IDispatch** ppDispatch) {
    fw::ClearOut(ppDispatch);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    fw::ClearOut(translated);
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserBase::FilterDataObject(IDataObject*, IDataObject** out) {
    fw::ClearOut(out);
    return E_NOTIMPL;
}

// ------------------------------------------------------------------ own operations

BOOL CWebBrowserBase::ActivateInPlace() {
    if (!m_oleObject)
        return FALSE;
    // An empty width or height is first filled from the host window's client area; a rect already
    // set by SetBrowserRect is kept.
    if (m_rect.right - m_rect.left == 0 || m_rect.bottom - m_rect.top == 0)
        ::GetClientRect(GetHostWindow(), &m_rect);
    // A second call returns TRUE without activating or advising again.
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
    // TRUE only when the events connection exists; the browser stays in place either way.
    return m_events ? TRUE : FALSE;
}

BOOL CWebBrowserBase::SetBrowserRect(const RECT& rc) {
    // Before activation only m_rect changes, and ActivateInPlace later passes it to DoVerb.
    if (m_inPlaceActive) {
        if (!m_oleObject || !m_inPlaceObject)
            return FALSE;
        // Pixels, as the browser is given them; no HIMETRIC conversion.
        SIZEL size{rc.right - rc.left, rc.bottom - rc.top};
        // For example, rc {10, 40, 810, 640} gives an extent of 800 by 600 and the same rect as
        // both position and clip.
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
    // Only the URL is given; the flags, target, post data and headers VARIANTs stay empty. Success
    // means the navigation was accepted, not that the page loaded.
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
    // The shell browser service yields the browser object's top window; any failing step returns
    // null.
    if (!browser || FAILED(browser->QueryInterface(IID_PPV_ARGS(&services))) ||
        FAILED(services->QueryService(SID_SShellBrowser, IID_PPV_ARGS(&shellWindow))) ||
        FAILED(shellWindow->GetWindow(&hwnd)))
        return nullptr;
    // Descends through the first child at each level only, returning the first window whose class
    // is the page's; null when that chain ends.
    while (hwnd) {
        wchar_t name[260] = {};
        ::GetClassNameW(hwnd, name, 260);
        if (::wcscmp(name, kPageWindowClass) == 0)
            return hwnd;
        hwnd = ::GetWindow(hwnd, GW_CHILD);
    }
    return nullptr;
}
