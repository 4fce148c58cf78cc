// The WebBrowser object: OLE embedding, IWebBrowser2, the
// DWebBrowserEvents2 connection point and the view windows.
#pragma once

#include "document.h"
#include "fetch.h"

#include <servprov.h>

namespace orvfb {

// The WebBrowser COM object itself. It inherits LiveObject privately, so each instance counts in
// g_liveObjects and keeps DllCanUnloadNow answering S_FALSE while it lives. It also implements
// DocumentHost, which is how a Document reaches its view window and starts navigations from page
// links and form submits.
class Browser final : public fw::ComObject<IWebBrowser2Stubs,
                                           IOleObject,
                                           IOleInPlaceObject,
                                           IOleInPlaceActiveObject,
                                           IConnectionPointContainer,
                                           IServiceProvider,
                                           IPersistStorage,
                                           IPersistStreamInit,
                                           DocumentHost>,
                      private LiveObject {
public:
    // The only way to make an instance, since the constructor is private. The class factory's
    // CreateInstance calls it with the caller's requested interface id.
    static HRESULT Create(REFIID riid, void** ppv);

    // IUnknown, IDispatch
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // IWebBrowser2 (the rest answer E_NOTIMPL)
    STDMETHODIMP Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* postData, VARIANT* headers) override;
    STDMETHODIMP Navigate2(VARIANT* url, VARIANT* flags, VARIANT* frame, VARIANT* postData, VARIANT* headers) override;
    STDMETHODIMP Refresh() override;
    // The refresh level argument is ignored, so every level does the same as Refresh.
    STDMETHODIMP Refresh2(VARIANT*) override { return Refresh(); }
    STDMETHODIMP Stop() override;
    STDMETHODIMP get_Document(IDispatch** p) override;
    STDMETHODIMP get_LocationURL(BSTR* p) override;
    STDMETHODIMP get_LocationName(BSTR* p) override;
    STDMETHODIMP get_Busy(VARIANT_BOOL* p) override;
    STDMETHODIMP get_ReadyState(READYSTATE* p) override;
    STDMETHODIMP get_Application(IDispatch** p) override;
    STDMETHODIMP get_Silent(VARIANT_BOOL* p) override;
    STDMETHODIMP put_Silent(VARIANT_BOOL v) override;
    STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL* p) override;
    STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL v) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    // Container and object names are accepted and dropped.
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* out) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink*, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* hwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // IServiceProvider
    STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** ppv) override;

    // IPersist, IPersistStorage, IPersistStreamInit: nothing is persisted.
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    // Persistence is accepted but does nothing: IsDirty reports S_FALSE so containers see nothing
    // to save, and every Load, Save and InitNew below succeeds without touching the storage or
    // stream.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage*, BOOL) override { return S_OK; }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }
    STDMETHODIMP Load(IStream*) override { return S_OK; }
    STDMETHODIMP Save(IStream*, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override { return S_OK; }

    // DocumentHost
    void NavigateFromPage(const std::wstring& url) override { StartNavigation(url); }
    // Returns the page window. Document uses it for its layout width, invalidation, clipboard
    // ownership and IOleWindow::GetWindow. While this is still null, Document lays out at a
    // default 800 pixels and GetWindow reports E_FAIL.
    HWND ViewWindow() override { return m_server; }

private:
    // Private, so instances exist only through Create.
    Browser();
    ~Browser();

    // Common entry for navigations, including those a Document requests through NavigateFromPage.
    void StartNavigation(const std::wstring& url);
    bool FireBeforeNavigate2(const std::wstring& url);
    void FireUrlEvent(DISPID id, const std::wstring& url);
    bool FireNavigateError(const std::wstring& url, LONG status);
    void FireNoArgs(DISPID id);
    void QueryAmbient(DISPID id);
    void OnFetched(std::unique_ptr<FetchResult> result);
    void ShowDocument(ComPtr<Document> doc);
    bool CreateWindows(HWND parent, const RECT& rect);
    void DestroyWindows();

    // Window procedures for the message-only notify window, the frame windows and the page window.
    // They are static because Win32 calls them without an object.
    static LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK ServerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Member handler that ServerProc hands page-window messages to.
    LRESULT OnServerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void OnPaint(HWND hwnd);

    // Outgoing event connection point. Its AddRef and Release forward to this object, so handing
    // it out keeps the whole browser alive.
    ConnectionPoint m_events;
    ComPtr<IOleClientSite> m_site;
    ComPtr<IOleInPlaceSite> m_inPlaceSite;
    // The page being shown. The ComPtr keeps its own reference, so the Document outlives any
    // single call into it.
    ComPtr<Document> m_document;
    HWND m_notify = nullptr;    // message-only window for download results
    HWND m_embedding = nullptr; // "Shell Embedding", child of the host
    HWND m_docView = nullptr;   // "Shell DocObject View"
    HWND m_server = nullptr;    // "Internet Explorer_Server": the page
    SIZEL m_extent{0, 0};
    unsigned m_navigation = 0;  // current navigation; older results are dropped
    std::wstring m_pendingUrl;
    bool m_busy = false;
    // Starts uninitialized until a navigation moves it on.
    READYSTATE m_readyState = READYSTATE_UNINITIALIZED;
    VARIANT_BOOL m_silent = VARIANT_FALSE;
    // Drop-target registration is reported as on until a caller sets it otherwise.
    VARIANT_BOOL m_dropTarget = VARIANT_TRUE;
};

}  // namespace orvfb
