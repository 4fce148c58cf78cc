// The engine's document: the parsed page, its layout and painting, the
// form state and the DOM objects (elements, event objects, collections)
// that the page's event sinks walk.
#pragma once

#include "com.h"
#include "html.h"
#include "stubs.h"

#include "framework/com_object.h"
#include "framework/handles.h"

#include <map>
#include <memory>

namespace orvfb {

// What a document needs from the browser that shows it.
class DocumentHost {
public:
    // m_host is a raw, unowned pointer. Detach sets it to null, which is how the document stops
    // calling a host it no longer belongs to.
    virtual void NavigateFromPage(const std::wstring& url) = 0;
    virtual HWND ViewWindow() = 0;

protected:
    // The destructor is protected and not virtual, so a host can't be deleted through a
    // DocumentHost pointer; its concrete type owns its lifetime.
    ~DocumentHost() = default;
};

class Document final : public fw::ComObject<IHTMLDocument2Stubs,
                                            IConnectionPointContainer,
                                            IOleInPlaceActiveObject>,
                       private LiveObject {
public:
    // The constructor is private and takes an already built Node tree, so Create is the only way
    // to obtain a Document.
    static ComPtr<Document> Create(DocumentHost* host, const std::wstring& url, const std::string& html);

    const std::wstring& Url() const { return m_url; }
    std::wstring Title() const;
    // The browser shows another document now: no more navigation from here.
    void Detach() { m_host = nullptr; }

    // The view's calls.
    void Layout(HDC dc, int width);
    void Paint(HDC dc, const RECT& client);
    void OnMouseUp(POINT pt);
    bool OnChar(wchar_t ch);
    bool OnKeyDown(UINT vk);

    // The DOM objects' calls.
    ComPtr<IHTMLElement> ElementFor(const Node* node);
    const Node* Root() const { return m_root.get(); }
    // Element::getAttribute treats an empty result as a missing attribute, unless the node has
    // that attribute or the name is "value".
    std::wstring AttributeOf(const Node* node, const std::wstring& name, LONG flags) const;
    // Element::setAttribute turns a false return into E_INVALIDARG.
    bool SetValue(const Node* node, const std::wstring& value);
    // Element's offset getters and click() read this rectangle; click() aims at its centre.
    RECT RectOf(const Node* node);
    void ClickElement(const Node* node, POINT pt);

    // IUnknown, IDispatch
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    // With no type info and no name lookup, late-bound callers can't reach the document through
    // IDispatch; they must use the vtable interfaces.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // IHTMLDocument2
    STDMETHODIMP get_all(IHTMLElementCollection** p) override;
    STDMETHODIMP get_body(IHTMLElement** p) override;
    STDMETHODIMP get_activeElement(IHTMLElement** p) override;
    STDMETHODIMP get_links(IHTMLElementCollection** p) override;
    STDMETHODIMP get_forms(IHTMLElementCollection** p) override;
    STDMETHODIMP get_title(BSTR* p) override;
    STDMETHODIMP get_readyState(BSTR* p) override;
    STDMETHODIMP get_URL(BSTR* p) override;
    STDMETHODIMP elementFromPoint(LONG x, LONG y, IHTMLElement** p) override;
    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;
    // IOleWindow, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* hwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

private:
    enum class BoxKind { Text, Field, Button, Select, Fill };
    // One laid-out rectangle. font is an index that Font turns into an HFONT held in m_fonts.
    struct Box {
        BoxKind kind;
        const Node* node;  // innermost element
        RECT rc;
        std::wstring text;
        int font;
        COLORREF color;
        COLORREF back;
    };
    // LayoutNode and LayoutTable take Style by value, so a child's changes such as bold never leak
    // to its siblings or back to its parent.
    struct Style {
        int size = 16;
        bool bold = false;
        bool underline = false;
        COLORREF color = RGB(0, 0, 0);
        bool center = false;
    };
    // Passed by reference through the Layout* calls, PlaceBox and EndLine, so the position carries
    // over from one node to the next.
    struct Flow {
        int left, right, x, y;
        size_t lineStart;
    };

    Document(DocumentHost* host, const std::wstring& url, std::unique_ptr<Node> root);
    // The destructor is private, so a Document is destroyed only when its last COM reference is
    // released.
    ~Document();

    int FontFor(const Style& style);
    // Indexes m_fonts without a bounds check, so index must be a value that FontFor returned.
    HFONT Font(int index) const { return static_cast<HFONT>(m_fonts[static_cast<size_t>(index)].second.get()); }
    void LayoutNode(HDC dc, const Node& node, Style style, Flow& flow);
    void LayoutText(HDC dc, const Node& node, const Style& style, Flow& flow);
    void LayoutTable(HDC dc, const Node& node, Style style, Flow& flow);
    void PlaceBox(Box box, int width, int height, Flow& flow);
    void EndLine(Flow& flow, bool center);
    void PaintBox(HDC dc, const Box& box) const;
    const Node* HitTest(POINT pt);
    void EnsureLayout();
    const Node* Body() const;
    std::vector<const Node*> FocusableNodes() const;
    std::wstring FieldText(const Node* node) const;
    std::wstring SelectedOption(const Node* node, std::wstring* value) const;
    bool FireClick(const Node* node, POINT pt);
    void DefaultAction(const Node* node);
    void SubmitForm(const Node* form, const Node* submitter);
    ComPtr<IHTMLElementCollection> Collection(std::vector<const Node*> nodes);
    void Invalidate();

    DocumentHost* m_host;
    std::wstring m_url;
    std::unique_ptr<Node> m_root;
    ConnectionPoint m_events;
    // Keyed by Node pointers into the tree m_root owns, so an entry stays valid for as long as the
    // document lives.
    std::map<const Node*, std::wstring> m_values;
    std::map<const Node*, int> m_selected;
    const Node* m_focus = nullptr;
    bool m_selectAll = false;
    std::vector<Box> m_boxes;
    // Each UniqueGdiObject owns its font and deletes it along with the vector.
    std::vector<std::pair<int, fw::UniqueGdiObject>> m_fonts;  // key, font
    // -1 marks that no layout has been done yet.
    int m_laidOutWidth = -1;
};

}  // namespace orvfb
