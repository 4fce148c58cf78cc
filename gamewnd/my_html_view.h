// The game page view: the HTML view without right clicks or context menus,
// owned by the game window, with a click sink on each completed document.
#pragma once

#include "framework/html_view.h"
#include "gamewnd/doc_evt_handler.h"

#include <wrl/client.h>

class CMyHtmlView : public fw::HtmlView {
public:
    CMyHtmlView();
    ~CMyHtmlView() override;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    bool OnAmbientProperty(DISPID id, VARIANT* result) override;
    DWORD HostUIFlags() const override;
    void PostNcDestroy() override {}  // the game window owns the view
    void OnDocumentComplete(const std::wstring& url) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ConnectDocumentEvents();
    void DisconnectDocumentEvents();

    Microsoft::WRL::ComPtr<SDocEvtHandler> m_eventSink;
    fw::UniqueConnection m_sinkConnection;
    Microsoft::WRL::ComPtr<IDispatch> m_document;
};
