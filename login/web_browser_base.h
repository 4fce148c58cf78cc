// Our own host of the system's WebBrowser object, without a control
// container: one object is its client site, in-place site, in-place frame,
// UI handler and DWebBrowserEvents2 sink, and turns two events into virtual
// calls.
#pragma once

#include "framework/com_owners.h"
#include "login/site_link.h"

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <oleidl.h>
#include <wrl/client.h>

#include <string>

class CWebBrowserBase : public IDispatch,
                        public IOleClientSite,
                        public IOleInPlaceSite,
                        public IOleInPlaceFrame,
                        public IDocHostUIHandler {
public:
    // Creates the browser object; a failure leaves it absent, and the
    // operations below then answer FALSE or null.
    CWebBrowserBase();
    CWebBrowserBase(const CWebBrowserBase&) = delete;
    CWebBrowserBase& operator=(const CWebBrowserBase&) = delete;

    // IUnknown. The count does not decide the object's life: its owner
    // deletes it.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: the browser's events.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

    // The window the browser lives in; null here, subclasses name theirs.
    virtual HWND GetHostWindow();
    virtual void OnDocumentComplete(const std::wstring& url);
    virtual void OnBeforeNavigate(const std::wstring& url, VARIANT_BOOL* cancel);

    // Closes the browser object and lets go of it; the browser can no longer
    // reach this object once it returns.
    virtual ~CWebBrowserBase();

    // IOleClientSite
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** ppmk) override;
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override;
    STDMETHODIMP ShowObject() override;
    STDMETHODIMP OnShowWindow(BOOL show) override;
    STDMETHODIMP RequestNewObjectLayout() override;

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override;
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    STDMETHODIMP Scroll(SIZE scrollExtent) override;
    STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override;
    STDMETHODIMP DeactivateAndUndo() override;
    STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override;

    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT lprectBorder) override;
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR name) override;
    STDMETHODIMP InsertMenus(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHODIMP SetMenu(HMENU menu, HOLEMENU oleMenu, HWND activeObject) override;
    STDMETHODIMP RemoveMenus(HMENU menu) override;
    STDMETHODIMP SetStatusText(LPCOLESTR text) override;
    // Also IDocHostUIHandler::EnableModeless: the same answer for both.
    STDMETHODIMP EnableModeless(BOOL enable) override;
    STDMETHODIMP TranslateAccelerator(LPMSG msg, WORD id) override;

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* reserved) override;
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* pInfo) override;
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* command,
                        IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) override;
    STDMETHODIMP HideUI() override;
    STDMETHODIMP UpdateUI() override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD cmdId) override;
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
    STDMETHODIMP GetDropTarget(IDropTarget* dropTarget, IDropTarget** ppDropTarget) override;
    STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;
    STDMETHODIMP TranslateUrl(DWORD reserved, LPWSTR url, LPWSTR* translated) override;
    STDMETHODIMP FilterDataObject(IDataObject* in, IDataObject** out) override;

    // In-place activation over the host window, then the events connected.
    BOOL ActivateInPlace();
    // Gives the browser this rectangle (host client coordinates, pixels).
    BOOL SetBrowserRect(const RECT& rc);
    BOOL NavigateTo(const std::wstring& url);
    // Owned by the host; a caller that keeps it adds its own reference.
    IWebBrowser2* GetWebBrowser();
    // The page window ("Internet Explorer_Server"), or null.
    HWND FindBrowserWindow();

    // The rectangle last given to the browser.
    const RECT& BrowserRect() const { return m_rect; }
    // Set just before activation; CanInPlaceActivate answers by it.
    bool InPlaceActive() const { return m_inPlaceActive; }
    // Where subclasses put the browser once a document completed.
    const RECT& ContentRect() const { return m_contentRect; }
    void SetContentRect(const RECT& rect) { m_contentRect = rect; }
    // The count of references handed out (it decides nothing, see above).
    LONG ReferenceCount() const { return m_refCount; }

private:
    void DisconnectEvents();

    volatile LONG m_refCount = 0;
    RECT m_rect{};
    bool m_inPlaceActive = false;
    RECT m_contentRect{};

    Microsoft::WRL::ComPtr<IOleObject> m_oleObject;
    Microsoft::WRL::ComPtr<IOleInPlaceObject> m_inPlaceObject;
    Microsoft::WRL::ComPtr<IStorage> m_storage;
    Microsoft::WRL::ComPtr<IWebBrowser2> m_webBrowser;
    // What the browser was handed (client site, event sink). It outlives the
    // host while the browser still holds it and then answers for nobody.
    Microsoft::WRL::ComPtr<login::SiteLink> m_link;
    fw::UniqueConnection m_events;
};
