/*
 * Implements the link that stands between the browser and CWebBrowserBase. Each interface method
 * goes through Forward, which calls the same method on the host while m_host is set and returns a
 * fixed code once Detach has cleared it. QueryInterface here and in the host both use SitePartFor
 * and SitePartOf, so the two expose the same interfaces for the same ids. GetWindowContext is the
 * only method that rewrites the host's answer: it hands out the link as the frame instead of the
 * host.
 */
#include "login/site_link.h"

#include "login/web_browser_base.h"

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace login {

namespace {

// What a call answers once the host is gone:
//   kDropped  S_OK          Invoke, SetActiveObject: nothing is left to tell
//   kDefault  S_FALSE       CanInPlaceActivate, ShowContextMenu, ShowUI, the
//                           two TranslateAccelerators, TranslateUrl,
//                           FilterDataObject: not handled here, the browser
//                           keeps its own way
//   kNoSite   E_UNEXPECTED  every other call: there is no site any more
// Out-pointers are cleared before either answer.
constexpr HRESULT kDropped = S_OK;
constexpr HRESULT kDefault = S_FALSE;
constexpr HRESULT kNoSite = E_UNEXPECTED;

}  // namespace

// Maps an interface id to a site part. IUnknown goes to the IDispatch part, so every request for
// IUnknown returns the same pointer, as COM identity needs. Unknown ids give None, which
// SitePartOf turns into null.
SitePart SitePartFor(REFIID riid) {
    if (riid == IID_IOleClientSite)
        return SitePart::ClientSite;
    if (riid == IID_IUnknown || riid == IID_IDispatch)
        return SitePart::Dispatch;
    if (riid == IID_IDocHostUIHandler)
        return SitePart::UIHandler;
    // The class holds IOleWindow twice, once through IOleInPlaceSite and once through
    // IOleInPlaceFrame; both of these ids take the site's copy, so the cast is not ambiguous.
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        return SitePart::InPlaceSite;
    // IOleInPlaceUIWindow is a base of IOleInPlaceFrame, so both ids share the frame pointer.
    if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
        return SitePart::Frame;
    return SitePart::None;
}

// Reads m_host once per call. After Detach the whenGone code comes back without touching the host.
// While attached, the host's method is called directly, not through its QueryInterface or its
// reference count.
template <typename Call>
HRESULT SiteLink::Forward(HRESULT whenGone, Call call) const {
    return m_host ? call(*m_host) : whenGone;
}

// Answers only the ids SitePartFor knows. The AddRef lands on the link's own count, not the
// host's.
STDMETHODIMP SiteLink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = SitePartOf(this, SitePartFor(riid));
    // Null from SitePartOf means no AddRef, and *ppv stays null as COM requires of a failed query.
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// ------------------------------------------------------------------ IDispatch

STDMETHODIMP SiteLink::GetTypeInfoCount(UINT* count) {
    // The count is set to zero even though the call fails, so a caller that reads it anyway sees
    // no type information.
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

STDMETHODIMP SiteLink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    fw::ClearOut(info);
    return E_NOTIMPL;
}

// No names are resolved; the browser's events arrive by DISPID in Invoke.
STDMETHODIMP SiteLink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

STDMETHODIMP SiteLink::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excepInfo, UINT* argErr) {
    // The host may be deleted inside the event: this link stays alive until
    // the call is over, and reads nothing of the host afterwards.
    ComPtr<SiteLink> keepAlive(this);
    // Event arguments go to the host untouched; the host's Invoke checks their count and types
    // itself.
    return Forward(kDropped, [&](CWebBrowserBase& host) {
        return host.Invoke(id, riid, lcid, flags, params, result, excepInfo, argErr);
    });
}

// ------------------------------------------------------------------ IOleClientSite

STDMETHODIMP SiteLink::SaveObject() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.SaveObject(); });
}

STDMETHODIMP SiteLink::GetMoniker(DWORD assign, DWORD which, IMoniker** ppmk) {
    fw::ClearOut(ppmk);
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetMoniker(assign, which, ppmk); });
}

STDMETHODIMP SiteLink::GetContainer(IOleContainer** container) {
    fw::ClearOut(container);
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetContainer(container); });
}

STDMETHODIMP SiteLink::ShowObject() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.ShowObject(); });
}

STDMETHODIMP SiteLink::OnShowWindow(BOOL show) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.OnShowWindow(show); });
}

STDMETHODIMP SiteLink::RequestNewObjectLayout() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.RequestNewObjectLayout(); });
}

// ------------------------------------------------------------------ IOleWindow, IOleInPlaceSite

STDMETHODIMP SiteLink::GetWindow(HWND* hwnd) {
    // Unlike the host, a null hwnd is passed through here, and the host then answers E_POINTER
    // itself.
    if (hwnd)
        *hwnd = nullptr;
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetWindow(hwnd); });
}

STDMETHODIMP SiteLink::ContextSensitiveHelp(BOOL enter) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.ContextSensitiveHelp(enter); });
}

// Once detached, S_FALSE refuses activation, so the browser cannot go in place with no host behind
// it.
STDMETHODIMP SiteLink::CanInPlaceActivate() {
    return Forward(kDefault, [](CWebBrowserBase& host) { return host.CanInPlaceActivate(); });
}

STDMETHODIMP SiteLink::OnInPlaceActivate() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.OnInPlaceActivate(); });
}

STDMETHODIMP SiteLink::OnUIActivate() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.OnUIActivate(); });
}

STDMETHODIMP SiteLink::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    fw::ClearOut(frame);
    fw::ClearOut(doc);
    return Forward(kNoSite, [&](CWebBrowserBase& host) {
        // The browser keeps the frame: it gets this link's, and the host's
        // goes when this call ends.
        ComPtr<IOleInPlaceFrame> hostFrame;
        // The host checks all five pointers, so a null frame from the caller is passed on as null
        // and the host answers E_POINTER; otherwise the host's frame lands in the local ComPtr.
        // doc, pos, clip and info go straight to the host.
        const HRESULT hr =
            host.GetWindowContext(frame ? hostFrame.GetAddressOf() : nullptr, doc, pos, clip, info);
        // Only when the host handed a frame back does the caller get the link instead, with the
        // link's own AddRef. The host's reference is then released when hostFrame goes out of
        // scope at the end of the lambda. For example, the host answers S_OK with itself: the link
        // count rises by one, the host's count returns to where it was, and hr stays S_OK.
        if (frame && hostFrame) {
            *frame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
        }
        return hr;
    });
}

STDMETHODIMP SiteLink::Scroll(SIZE extent) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.Scroll(extent); });
}

STDMETHODIMP SiteLink::OnUIDeactivate(BOOL undoable) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.OnUIDeactivate(undoable); });
}

STDMETHODIMP SiteLink::OnInPlaceDeactivate() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.OnInPlaceDeactivate(); });
}

STDMETHODIMP SiteLink::DiscardUndoState() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.DiscardUndoState(); });
}

STDMETHODIMP SiteLink::DeactivateAndUndo() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.DeactivateAndUndo(); });
}

STDMETHODIMP SiteLink::OnPosRectChange(LPCRECT rect) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.OnPosRectChange(rect); });
}

// ------------------------------------------------------------------ IOleInPlaceUIWindow, IOleInPlaceFrame

STDMETHODIMP SiteLink::GetBorder(LPRECT border) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetBorder(border); });
}

STDMETHODIMP SiteLink::RequestBorderSpace(LPCBORDERWIDTHS widths) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.RequestBorderSpace(widths); });
}

STDMETHODIMP SiteLink::SetBorderSpace(LPCBORDERWIDTHS widths) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.SetBorderSpace(widths); });
}

STDMETHODIMP SiteLink::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR name) {
    return Forward(kDropped, [&](CWebBrowserBase& host) { return host.SetActiveObject(active, name); });
}

STDMETHODIMP SiteLink::InsertMenus(HMENU menu, LPOLEMENUGROUPWIDTHS widths) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.InsertMenus(menu, widths); });
}

STDMETHODIMP SiteLink::SetMenu(HMENU menu, HOLEMENU oleMenu, HWND active) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.SetMenu(menu, oleMenu, active); });
}

STDMETHODIMP SiteLink::RemoveMenus(HMENU menu) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.RemoveMenus(menu); });
}

STDMETHODIMP SiteLink::SetStatusText(LPCOLESTR text) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.SetStatusText(text); });
}

// One override fills both vtables because the signatures match; a detached link answers
// E_UNEXPECTED to either interface.
STDMETHODIMP SiteLink::EnableModeless(BOOL enable) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.EnableModeless(enable); });
}

STDMETHODIMP SiteLink::TranslateAccelerator(LPMSG msg, WORD id) {
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.TranslateAccelerator(msg, id); });
}

// ------------------------------------------------------------------ IDocHostUIHandler

STDMETHODIMP SiteLink::ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* reserved) {
    // While attached, the host's answer passes through unchanged; CWebBrowserBase's own version
    // answers E_NOTIMPL, so S_FALSE comes back only after Detach.
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.ShowContextMenu(id, pt, target, reserved); });
}

// With no host, no flags are added to info and the browser gets E_UNEXPECTED.
STDMETHODIMP SiteLink::GetHostInfo(DOCHOSTUIINFO* info) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetHostInfo(info); });
}

STDMETHODIMP SiteLink::ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                              IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) {
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.ShowUI(id, active, command, frame, doc); });
}

STDMETHODIMP SiteLink::HideUI() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.HideUI(); });
}

STDMETHODIMP SiteLink::UpdateUI() {
    return Forward(kNoSite, [](CWebBrowserBase& host) { return host.UpdateUI(); });
}

STDMETHODIMP SiteLink::OnDocWindowActivate(BOOL activate) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.OnDocWindowActivate(activate); });
}

STDMETHODIMP SiteLink::OnFrameWindowActivate(BOOL activate) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.OnFrameWindowActivate(activate); });
}

STDMETHODIMP SiteLink::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) {
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.ResizeBorder(border, window, frameWindow); });
}

STDMETHODIMP SiteLink::TranslateAccelerator(LPMSG msg, const GUID* group, DWORD cmdId) {
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.TranslateAccelerator(msg, group, cmdId); });
}

STDMETHODIMP SiteLink::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) {
    fw::ClearOut(key);
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetOptionKeyPath(key, reserved); });
}

STDMETHODIMP SiteLink::GetDropTarget(IDropTarget* dropTarget, IDropTarget** out) {
    fw::ClearOut(out);
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetDropTarget(dropTarget, out); });
}

STDMETHODIMP SiteLink::GetExternal(IDispatch** out) {
    fw::ClearOut(out);
    return Forward(kNoSite, [&](CWebBrowserBase& host) { return host.GetExternal(out); });
}

// While attached, CWebBrowserBase's own version clears out again and answers E_NOTIMPL, which
// leaves the URL as the browser has it.
STDMETHODIMP SiteLink::TranslateUrl(DWORD reserved, LPWSTR url, LPWSTR* out) {
    fw::ClearOut(out);
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.TranslateUrl(reserved, url, out); });
}

STDMETHODIMP SiteLink::FilterDataObject(IDataObject* in, IDataObject** out) {
    fw::ClearOut(out);
    return Forward(kDefault, [&](CWebBrowserBase& host) { return host.FilterDataObject(in, out); });
}

}  // namespace login
