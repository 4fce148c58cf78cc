// A child window that hosts the system's WebBrowser object by OLE embedding,
// navigates it and hands its events to virtual operations.
#pragma once

#include "framework/com_owners.h"
#include "framework/wnd.h"

#include <exdisp.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <string>

namespace fw {

class HtmlView : public Wnd {
public:
    HtmlView();
    ~HtmlView() override;

    // Creates the view window (its own class when className is null) and the
    // browser inside it. False when the window could not be made; a browser
    // that cannot be made leaves an empty view.
    bool Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                HWND parent, UINT id);

    // Plain navigation: no flags, target frame, headers or post data.
    void Navigate(const std::wstring& url);

    // The browser's current document, or null.
    Microsoft::WRL::ComPtr<IDispatch> GetHtmlDocument() const;
    IWebBrowser2* Browser() const { return m_browser.Get(); }

    // Keys go to the browser's own accelerators first.
    BOOL PreTranslateMessage(MSG* msg) override;

    // Called by the site and the event sink; public for them only.
    class Site;
    class BrowserEvents;

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    // True when the property was answered in *result.
    virtual bool OnAmbientProperty(DISPID id, VARIANT* result);
    virtual void OnDraw(HDC) {}
    // DOCHOSTUIFLAG_ values the view adds to the browser's own; none by
    // default, and then the browser asks the view nothing about its UI.
    virtual DWORD HostUIFlags() const { return 0; }

    virtual void OnBeforeNavigate2(const std::wstring& /*url*/, DWORD /*flags*/, const std::wstring& /*targetFrame*/,
                                   const std::wstring& /*headers*/, bool* /*cancel*/) {}
    virtual void OnNewWindow2(IDispatch** /*newBrowser*/, bool* /*cancel*/) {}
    virtual void OnDocumentComplete(const std::wstring& /*url*/) {}
    virtual void OnQuit() {}
    virtual void OnNavigateError(const std::wstring& /*url*/, const std::wstring& /*frame*/, DWORD /*statusCode*/,
                                 bool* /*cancel*/) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Disconnects and closes the browser; safe to call more than once. After
    // it the browser can no longer reach this object.
    void DestroyBrowser();

private:
    void CreateBrowser();
    void FitBrowser();
    void FocusBrowser();
    void OnPaint();

    Microsoft::WRL::ComPtr<Site> m_site;
    Microsoft::WRL::ComPtr<BrowserEvents> m_events;
    Microsoft::WRL::ComPtr<IOleObject> m_oleObject;
    Microsoft::WRL::ComPtr<IWebBrowser2> m_browser;
    UniqueConnection m_eventsConnection;
};

}  // namespace fw
