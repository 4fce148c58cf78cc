// A small embedding host for browser tests: it embeds CLSID_WebBrowser the
// way the launcher's browser host does (OleCreate with a storage, DoVerb
// in-place, DWebBrowserEvents2 advised with its own IDispatch, Navigate)
// and records what the browser reports. It can also listen to the current
// document's click events the way the game page view does.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>
#include <wrl/client.h>

#include <string>
#include <vector>

namespace testing_support {

struct BrowserEvent {
    DISPID id;
    std::wstring url;     // BeforeNavigate2, NavigateComplete2, DocumentComplete, NavigateError
    LONG status = 0;      // NavigateError
    bool topLevel = false;  // the event's first argument is the browser itself
};

struct DocumentClick {
    std::vector<std::wstring> tags;  // srcElement, then its parents
    std::wstring href;               // of the first element tagged exactly "A" or "a"
};

class EngineHost final : public IDispatch, public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    // Where the host's window goes: by default a visible top-level window.
    struct Placement {
        HWND parent = nullptr;  // a child window of this one (of any process)
        int x = 0, y = 0;
        bool visible = true;
    };
    // Creates the window of the size given and the browser in it.
    EngineHost(int width, int height, const Placement& where);
    EngineHost(int width, int height) : EngineHost(width, height, Placement{}) {}
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    bool Created() const { return m_browser != nullptr; }
    HWND Window() const { return m_window; }
    IWebBrowser2* Browser() const { return m_browser.Get(); }
    IOleObject* OleObject() const { return m_oleObject.Get(); }
    bool Navigate(const std::wstring& url);
    // The page window: SID_SShellBrowser's window, then first children
    // down to "Internet Explorer_Server".
    HWND FindBrowserWindow() const;

    // BeforeNavigate2 of URLs containing this text are cancelled.
    std::wstring cancelContaining;
    std::vector<BrowserEvent> events;
    // Events of one id, in order.
    std::vector<BrowserEvent> EventsOf(DISPID id) const;
    // Pumps messages until an event with the id arrived (after `from`).
    bool WaitForEvent(DISPID id, DWORD ms, size_t from = 0);

    // Document click events, once ListenToDocumentClicks connected.
    bool ListenToDocumentClicks();
    std::vector<DocumentClick> clicks;
    bool cancelClicks = false;  // handlers set returnValue to false

    // Clicks with the left button at a point of the page window.
    void ClickAt(POINT pt);
    // Centre of an element of the current document in page coordinates.
    bool CentreOf(IHTMLElement* element, POINT* pt) const;
    // The index'th element with the tag in the current document.
    Microsoft::WRL::ComPtr<IHTMLElement> Element(const wchar_t* tag, long index) const;
    void TypeText(const std::wstring& text);

    // IUnknown and IDispatch (DWebBrowserEvents2)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override { *out = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** out) override { *out = nullptr; return E_FAIL; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return S_OK; }
    // IOleWindow, IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* hwnd) override { *hwnd = m_window; return S_OK; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT rect) override { return ::GetClientRect(m_window, rect) ? S_OK : E_FAIL; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }

private:
    class ClickSink;
    void OnDocumentClick(IDispatch* eventObject);
    void DisconnectDocument();

    ULONG m_refs = 1;
    HWND m_window = nullptr;
    Microsoft::WRL::ComPtr<IStorage> m_storage;
    Microsoft::WRL::ComPtr<IOleObject> m_oleObject;
    Microsoft::WRL::ComPtr<IWebBrowser2> m_browser;
    DWORD m_eventsCookie = 0;
    Microsoft::WRL::ComPtr<IDispatch> m_clickSink;
    Microsoft::WRL::ComPtr<IConnectionPoint> m_documentPoint;
    DWORD m_documentCookie = 0;
};

}  // namespace testing_support
