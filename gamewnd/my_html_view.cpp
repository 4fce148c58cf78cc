#include "gamewnd/my_html_view.h"

#include <mshtmdid.h>
#include <mshtmhst.h>
#include <ocidl.h>

using Microsoft::WRL::ComPtr;

namespace {

// The page may show pictures, video and background sounds, and keeps its
// scripts and controls: the game runs on them. The same as the browser's
// own defaults, stated rather than left to chance.
constexpr LONG kDownloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;

}  // namespace

CMyHtmlView::CMyHtmlView() {
    m_eventSink.Attach(new SDocEvtHandler());
}

CMyHtmlView::~CMyHtmlView() {
    // The browser goes first, so no completed document arrives while the
    // sink is taken down.
    if (m_hWnd)
        DestroyWindow();
    DestroyBrowser();
    DisconnectDocumentEvents();
    m_document.Reset();
    m_eventSink.Reset();
}

BOOL CMyHtmlView::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.style |= WS_CLIPCHILDREN;
    return fw::HtmlView::PreCreateWindow(cs);
}

BOOL CMyHtmlView::PreTranslateMessage(MSG* msg) {
    // The page never sees a right-button press.
    if (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONDBLCLK)
        return TRUE;
    return fw::HtmlView::PreTranslateMessage(msg);
}

bool CMyHtmlView::OnAmbientProperty(DISPID id, VARIANT* result) {
    if (id == DISPID_AMBIENT_DLCONTROL) {
        result->vt = VT_I4;
        result->lVal = kDownloadControl;
        return true;
    }
    return fw::HtmlView::OnAmbientProperty(id, result);
}

// The game page scales with the display, as the frame around it does.
DWORD CMyHtmlView::HostUIFlags() const {
    return DOCHOSTUIFLAG_DPI_AWARE;
}

void CMyHtmlView::OnDocumentComplete(const std::wstring& url) {
    ConnectDocumentEvents();
    fw::HtmlView::OnDocumentComplete(url);
}

void CMyHtmlView::ConnectDocumentEvents() {
    if (m_sinkConnection)
        DisconnectDocumentEvents();
    m_document = GetHtmlDocument();
    ComPtr<IUnknown> sink;
    m_eventSink.As(&sink);
    m_sinkConnection = fw::UniqueConnection::Advise(m_document.Get(), kDiidHtmlDocumentEvents2, sink.Get());
}

void CMyHtmlView::DisconnectDocumentEvents() {
    m_sinkConnection.reset();
}

LRESULT CMyHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONTEXTMENU:
        return 0;  // no menu, and the request goes no further up
    default:
        return fw::HtmlView::WindowProc(message, wParam, lParam);
    }
}
