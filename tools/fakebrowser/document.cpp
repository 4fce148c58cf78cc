/*
 * A minimal HTML page. Creation parses the markup into a Node tree and seeds two maps keyed by
 * node: the text of each input and the selected index of each select. Layout walks the tree into a
 * flat vector of boxes (words, table fills, buttons, fields, selects) for one width and keeps it
 * until the width changes. Paint draws those boxes, and HitTest finds the topmost box under a
 * point. Clicks and keys update focus and the maps and fire onclick to HTMLDocumentEvents2 sinks.
 * Links and form submits go to the host's NavigateFromPage.
 */
#include "document.h"

#include "dom.h"

#include <mshtmdid.h>

#include <algorithm>
#include <cstdlib>

namespace orvfb {

// Element nodes under a root. get_all, FocusableNodes (which sets Tab order) and SubmitForm all
// use its order.
std::vector<const Node*> AllElements(const Node& root);

namespace {

// HTMLDocumentEvents2; mingw's uuid library lacks it.
constexpr GUID kDocumentEvents2 = {0x3050f613, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};
// Layout starts content below this strip, and Paint fills it with the title.
constexpr int kTitleBar = 24;  // grey strip with the page title above the page
constexpr int kMargin = 8;
const wchar_t kFace[] = L"Microsoft YaHei";

// Tags that close the current line before and after their content.
bool IsBlock(const std::string& tag) {
    static const char* const kBlocks[] = {"p", "div", "h1", "h2", "h3", "h4", "form", "tr", "td", "ul", "li",
                                          "center", "body", "html", "hr", "frameset"};
    return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* b) { return tag == b; });
}

// Whole subtrees under these tags produce no boxes. Option text appears only as the label of its
// select box.
bool IsHidden(const std::string& tag) {
    return tag == "head" || tag == "title" || tag == "script" || tag == "style" || tag == "meta" || tag == "option";
}

// A missing type counts as "text". The value is lowercased, so "PASSWORD" matches "password".
std::string InputType(const Node* node) {
    const std::string* type = node->Attr("type");
    std::string t = type ? *type : "text";
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

bool IsTextField(const Node* node) {
    if (!node || node->tag != "input") return false;
    std::string t = InputType(node);
    return t == "text" || t == "password" || t == "search" || t == "email";
}

// Only the "#rrggbb" form is read. For example, "#336699" gives v = 0x336699 and RGB(0x33, 0x66,
// 0x99). Names such as "red" and short forms such as "#fff" give the fallback.
COLORREF ParseColor(const std::string* text, COLORREF fallback) {
    if (!text || text->size() != 7 || (*text)[0] != '#') return fallback;
    unsigned long v = std::strtoul(text->c_str() + 1, nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Weights 3:6:1 sum to 10, so the limit of 1280 means an average below 128. For example, #336699
// scores 51*3 + 102*6 + 153 = 918 and counts as dark.
bool IsDark(COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c) < 1280; }

// A missing or empty attribute gives the fallback. atoi turns "50%" into 50 and non-numeric text
// into 0.
int IntAttr(const Node& node, const char* name, int fallback) {
    const std::string* v = node.Attr(name);
    return v && !v->empty() ? std::atoi(v->c_str()) : fallback;
}

}  // namespace

ComPtr<Document> Document::Create(DocumentHost* host, const std::wstring& url, const std::string& html) {
    ComPtr<Document> doc;
    // Attach adopts the pointer without an extra AddRef.
    doc.Attach(new Document(host, url, ParseHtml(html)));
    return doc;
}

Document::Document(DocumentHost* host, const std::wstring& url, std::unique_ptr<Node> root)
    : m_host(host), m_url(url), m_root(std::move(root)), m_events(this, kDocumentEvents2) {
    // Every input gets an entry, empty when it has no value attribute. Later edits change only the
    // map, never the markup.
    for (const Node* input : FindAll(*m_root, "input")) {
        const std::string* value = input->Attr("value");
        m_values[input] = value ? Widen(*value) : std::wstring();
    }
    for (const Node* select : FindAll(*m_root, "select")) {
        // The last option marked selected wins, and none marked means index 0. For example, with
        // A, B(selected) and C(selected) the index is 2.
        int index = 0, i = 0;
        for (const Node* option : FindAll(*select, "option")) {
            if (option->Attr("selected")) index = i;
            ++i;
        }
        m_selected[select] = index;
    }
}

Document::~Document() = default;

std::wstring Document::Title() const { return Widen(DocumentTitle(*m_root)); }

STDMETHODIMP Document::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IDispatch and both document interfaces map to the same IHTMLDocument2 pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument || riid == IID_IHTMLDocument2)
        *ppv = static_cast<IHTMLDocument2*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IOleInPlaceActiveObject || riid == IID_IOleWindow)
        *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP Document::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

// ------------------------------------------------------------------ DOM

ComPtr<IHTMLElement> Document::ElementFor(const Node* node) {
    ComPtr<IHTMLElement> element;
    // A null node gives an empty pointer, so getters such as get_body return a null element with
    // S_OK.
    if (node) element.Attach(new Element(this, node));
    return element;
}

ComPtr<IHTMLElementCollection> Document::Collection(std::vector<const Node*> nodes) {
    ComPtr<IHTMLElementCollection> list;
    list.Attach(new ElementList(this, std::move(nodes)));
    return list;
}

const Node* Document::Body() const {
    // Without a body tag, the first element child of the root stands in for it.
    const Node* body = FindFirst(*m_root, "body");
    if (body) return body;
    for (const auto& child : m_root->children)
        if (!child->IsText()) return child.get();
    return nullptr;
}

std::wstring Document::AttributeOf(const Node* node, const std::wstring& name, LONG flags) const {
    // An input's value comes from the edited map, not from the markup, so typed text is visible to
    // callers.
    if (name == L"value" && node->tag == "input") {
        auto it = m_values.find(node);
        return it == m_values.end() ? std::wstring() : it->second;
    }
    const std::string* value = node->Attr(Narrow(name));
    if (!value) return {};
    // Flag 2 asks for the text as written; otherwise links come back resolved.
    if ((name == L"href" || name == L"action" || name == L"src") && !(flags & 2))
        return Widen(ResolveUrl(Narrow(m_url), *value));
    return Widen(*value);
}

bool Document::SetValue(const Node* node, const std::wstring& value) {
    // Only inputs can be set; selects and other tags return false and nothing is redrawn.
    if (node->tag != "input") return false;
    m_values[node] = value;
    Invalidate();
    return true;
}

void Document::EnsureLayout() {
    if (m_laidOutWidth >= 0) return;
    // With no view window the page is laid out at 800 pixels, and a zero-width window also falls
    // back to 800.
    RECT client{0, 0, 800, 600};
    if (m_host && m_host->ViewWindow()) ::GetClientRect(m_host->ViewWindow(), &client);
    // The DC only supplies font metrics for measuring text, so a screen-compatible memory DC is
    // enough.
    fw::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    Layout(dc.get(), client.right > 0 ? client.right : 800);
}

RECT Document::RectOf(const Node* node) {
    EnsureLayout();
    RECT out{0, 0, 0, 0};
    bool any = false;
    for (const Box& box : m_boxes) {
        bool inside = false;
        // A box counts when its node is the given node or lies inside it. The result is the union
        // of all such boxes; with none the rectangle stays empty at the origin.
        for (const Node* n = box.node; n; n = n->parent)
            if (n == node) { inside = true; break; }
        if (!inside) continue;
        if (!any) out = box.rc;
        else UnionRect(&out, &out, &box.rc);
        any = true;
    }
    return out;
}

STDMETHODIMP Document::get_all(IHTMLElementCollection** p) {
    if (!p) return E_POINTER;
    *p = Collection(AllElements(*m_root)).Detach();
    return S_OK;
}

STDMETHODIMP Document::get_body(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = ElementFor(Body()).Detach();
    return S_OK;
}

STDMETHODIMP Document::get_activeElement(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = ElementFor(m_focus ? m_focus : Body()).Detach();
    return S_OK;
}

STDMETHODIMP Document::get_links(IHTMLElementCollection** p) {
    if (!p) return E_POINTER;
    std::vector<const Node*> links;
    // Anchors without href are not counted as links.
    for (const Node* a : FindAll(*m_root, "a"))
        if (a->Attr("href")) links.push_back(a);
    *p = Collection(std::move(links)).Detach();
    return S_OK;
}

STDMETHODIMP Document::get_forms(IHTMLElementCollection** p) {
    if (!p) return E_POINTER;
    *p = Collection(FindAll(*m_root, "form")).Detach();
    return S_OK;
}

STDMETHODIMP Document::get_title(BSTR* p) { return ReturnBstr(Title(), p); }
// Always "complete", since the whole page is built at once on creation.
STDMETHODIMP Document::get_readyState(BSTR* p) { return ReturnBstr(L"complete", p); }
STDMETHODIMP Document::get_URL(BSTR* p) { return ReturnBstr(m_url, p); }

STDMETHODIMP Document::elementFromPoint(LONG x, LONG y, IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = ElementFor(HitTest(POINT{x, y})).Detach();
    return S_OK;
}

STDMETHODIMP Document::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Document::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the HTMLDocumentEvents2 point exists.
    if (riid != m_events.Iid()) return CONNECT_E_NOCONNECTION;
    *out = &m_events;
    m_events.AddRef();
    return S_OK;
}

STDMETHODIMP Document::GetWindow(HWND* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = m_host ? m_host->ViewWindow() : nullptr;
    // Fails until the host has a page window.
    return *hwnd ? S_OK : E_FAIL;
}

// ------------------------------------------------------------------ layout

int Document::FontFor(const Style& style) {
    // The key packs size, bold and underline; for example, size 15 bold without underline gives
    // 62. Fonts are never removed, so the font indices stored in boxes stay valid.
    const int key = style.size * 4 + (style.bold ? 2 : 0) + (style.underline ? 1 : 0);
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].first == key) return static_cast<int>(i);
    LOGFONTW lf{};
    // A negative height asks for that character height instead of the cell height.
    lf.lfHeight = -style.size;
    lf.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = style.underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcscpy_s(lf.lfFaceName, kFace);
    m_fonts.emplace_back(key, fw::UniqueGdiObject(::CreateFontIndirectW(&lf)));
    return static_cast<int>(m_fonts.size() - 1);
}

void Document::Layout(HDC dc, int width) {
    // The same width keeps the existing boxes, so repeated paints skip layout. Any other width
    // rebuilds them from scratch.
    if (width == m_laidOutWidth) return;
    m_laidOutWidth = width;
    m_boxes.clear();
    // Lines run from 8 to width-8, with the right edge never nearer than 108 so very narrow
    // windows still get a 100-pixel line. The first line starts at y = 32, below the title strip.
    Flow flow{kMargin, std::max(width - kMargin, kMargin + 100), kMargin, kTitleBar + kMargin, 0};
    LayoutNode(dc, *m_root, Style{}, flow);
    // Closes the last open line so its boxes are aligned too.
    EndLine(flow, false);
}

void Document::PlaceBox(Box box, int width, int height, Flow& flow) {
    // A line wraps only when the box would pass the right edge and the line already holds
    // something. A box wider than the line is placed alone and overflows.
    if (flow.x + width > flow.right && flow.x > flow.left) EndLine(flow, false);
    box.rc = RECT{flow.x, flow.y, flow.x + width, flow.y + height};
    flow.x += width;
    m_boxes.push_back(std::move(box));
}

void Document::EndLine(Flow& flow, bool center) {
    // An empty line only returns x to the left edge, with no vertical advance.
    if (m_boxes.size() == flow.lineStart) {
        flow.x = flow.left;
        return;
    }
    int height = 0, right = flow.left;
    for (size_t i = flow.lineStart; i < m_boxes.size(); ++i) {
        height = std::max<int>(height, m_boxes[i].rc.bottom - m_boxes[i].rc.top);
        right = std::max<int>(right, m_boxes[i].rc.right);
    }
    // Centring moves the line by half the free space. For example, with a right edge of 792 and a
    // line ending at 392, the shift is 200.
    const int shift = center ? std::max(0, (flow.right - right) / 2) : 0;
    for (size_t i = flow.lineStart; i < m_boxes.size(); ++i) {
        RECT& rc = m_boxes[i].rc;
        // Every box was placed with its top at flow.y; each moves down by the difference from the
        // tallest box. A 19-pixel word next to a 30-pixel button moves 11.
        OffsetRect(&rc, shift, height - (rc.bottom - rc.top));  // bottoms aligned
    }
    // Lines are separated by 4 pixels.
    flow.y += height + 4;
    flow.x = flow.left;
    flow.lineStart = m_boxes.size();
}

void Document::LayoutText(HDC dc, const Node& node, const Style& style, Flow& flow) {
    const std::wstring text = Widen(CollapseSpaces(node.text));
    const int font = FontFor(style);
    fw::SelectedObject selected(dc, Font(font));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    // One box per word; CJK text has no blanks, so it may also break
    // between any two characters beyond U+2E80.
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        // Characters from U+2E80 up each get their own box.
        if (text[i] >= 0x2E80) {
            end = i + 1;
        } else {
            while (end < text.size() && text[end] != L' ' && text[end] < 0x2E80) ++end;
        }
        while (end < text.size() && text[end] == L' ') ++end;
        std::wstring word = text.substr(i, end - i);
        i = end;
        // A lone space at the start of a line is dropped, so wrapped lines don't start indented.
        if (flow.x == flow.left && word == L" ") continue;
        SIZE size{};
        ::GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
        // The box belongs to the parent element, not the text node, so HitTest and RectOf report
        // elements.
        Box box{BoxKind::Text, node.parent, {}, word, font, style.color, CLR_INVALID};
        PlaceBox(std::move(box), size.cx, tm.tmHeight, flow);
    }
}

void Document::LayoutTable(HDC dc, const Node& node, Style style, Flow& flow) {
    EndLine(flow, style.center);
    // A width attribute is capped to the available line, and "50%" is read as 50 pixels.
    const int width = std::min(IntAttr(node, "width", flow.right - flow.left), flow.right - flow.left);
    const COLORREF back = ParseColor(node.Attr("bgcolor"), CLR_INVALID);
    const size_t fillIndex = m_boxes.size();
    // The fill is added before the content so it paints underneath. It starts with zero height,
    // and its bottom is set once the content is measured. The text "border" only tells PaintBox to
    // draw a frame.
    m_boxes.push_back(Box{BoxKind::Fill, &node, RECT{flow.left, flow.y, flow.left + width, flow.y},
                          IntAttr(node, "border", 0) ? L"border" : L"", 0, RGB(128, 128, 128), back});
    // Light text on a dark background; this carries into the table's content through the style.
    if (back != CLR_INVALID && IsDark(back)) style.color = RGB(255, 255, 255);
    // The first td anywhere in the table sets the alignment for the whole table.
    const Node* cell = FindFirst(node, "td");
    const std::string* align = cell ? cell->Attr("align") : nullptr;
    style.center = align && *align == "center";
    // The inner flow has 6 pixels of padding, and its lineStart is the current box count, so
    // EndLine aligns only the table's own boxes.
    Flow inner{flow.left + 6, flow.left + width - 6, flow.left + 6, flow.y + 6, m_boxes.size()};
    for (const auto& child : node.children) LayoutNode(dc, *child, style, inner);
    EndLine(inner, style.center);
    // Height from the table's top edge to the bottom of its content, plus 2 pixels.
    const int contentHeight = inner.y - flow.y + 2;
    const int height = std::max(IntAttr(node, "height", 0), contentHeight);
    // Cells centre their content vertically.
    const int dy = (height - contentHeight) / 2;
    // For example, a height attribute of 100 with content 40 tall moves every content box down 30.
    for (size_t i = fillIndex + 1; i < m_boxes.size(); ++i) OffsetRect(&m_boxes[i].rc, 0, dy);
    m_boxes[fillIndex].rc.bottom = flow.y + height;
    flow.y += height + 4;
    flow.x = flow.left;
    flow.lineStart = m_boxes.size();
}

void Document::LayoutNode(HDC dc, const Node& node, Style style, Flow& flow) {
    if (node.IsText()) {
        LayoutText(dc, node, style, flow);
        return;
    }
    const std::string& tag = node.tag;
    if (IsHidden(tag)) return;
    if (tag == "br") {
        // A break on an empty line adds 18 pixels, because EndLine does not advance there. Thus
        // two breaks in a row leave a blank line.
        if (flow.x == flow.left) flow.y += 18;
        EndLine(flow, style.center);
        return;
    }
    if (tag == "table") {
        LayoutTable(dc, node, style, flow);
        return;
    }
    if (tag == "input" || tag == "select") {
        const std::string type = InputType(&node);
        // Hidden inputs take no space.
        if (tag == "input" && type == "hidden") return;
        Style field = style;
        field.size = 15;
        field.color = RGB(0, 0, 0);
        const int font = FontFor(field);
        if (tag == "input" && (type == "submit" || type == "button" || type == "reset")) {
            // An empty value falls back to the default label. operator[] inserts an empty entry if
            // the node has none.
            const std::wstring label = m_values[&node].empty() ? L"提交" : m_values[&node];
            SIZE size{};
            {
                fw::SelectedObject selected(dc, Font(font));
                ::GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
            }
            // Controls have fixed sizes: buttons are the label width plus 28 by 30 pixels, selects
            // 160 by 26 and fields 220 by 26. Size attributes are ignored.
            PlaceBox(Box{BoxKind::Button, &node, {}, label, font, RGB(0, 0, 0), RGB(225, 225, 225)},
                     size.cx + 28, 30, flow);
        } else if (tag == "select") {
            PlaceBox(Box{BoxKind::Select, &node, {}, L"", font, RGB(0, 0, 0), RGB(255, 255, 255)}, 160, 26, flow);
        } else {
            PlaceBox(Box{BoxKind::Field, &node, {}, L"", font, RGB(0, 0, 0), RGB(255, 255, 255)}, 220, 26, flow);
        }
        // Leaves a 4-pixel gap after each control.
        flow.x += 4;
        return;
    }
    const bool block = IsBlock(tag);
    int gap = 0;
    // Headings and bold tags change only the style passed down to children.
    if (tag == "h1") { style.size = 30; style.bold = true; gap = 10; }
    if (tag == "h2") { style.size = 24; style.bold = true; gap = 8; }
    if (tag == "h3" || tag == "h4") { style.size = 19; style.bold = true; gap = 6; }
    if (tag == "p") gap = 6;
    if (tag == "b" || tag == "strong") style.bold = true;
    if (tag == "center") style.center = true;
    // Only anchors with href are drawn as links.
    if (tag == "a" && node.Attr("href")) {
        style.underline = true;
        style.color = RGB(0, 0, 238);
    }
    // Block tags end the line and add their gap both before and after their content.
    if (block) {
        EndLine(flow, style.center);
        flow.y += gap;
    }
    for (const auto& child : node.children) LayoutNode(dc, *child, style, flow);
    if (block) {
        EndLine(flow, style.center);
        flow.y += gap;
    }
}

// ------------------------------------------------------------------ painting

std::wstring Document::SelectedOption(const Node* node, std::wstring* value) const {
    auto options = FindAll(*node, "option");
    auto it = m_selected.find(node);
    // A select with no map entry shows its first option. An index past the last option gives an
    // empty label.
    const size_t index = it == m_selected.end() ? 0 : static_cast<size_t>(it->second);
    if (index >= options.size()) return {};
    std::string text;
    // Only direct text children of the option make up its label.
    for (const auto& child : options[index]->children)
        if (child->IsText()) text += child->text;
    std::wstring label = Widen(CollapseSpaces(text));
    if (value) {
        const std::string* v = options[index]->Attr("value");
        *value = v ? Widen(*v) : label;
    }
    return label;
}

std::wstring Document::FieldText(const Node* node) const {
    auto it = m_values.find(node);
    std::wstring text = it == m_values.end() ? std::wstring() : it->second;
    // Passwords paint one U+25CF per character.
    if (InputType(node) == "password") text.assign(text.size(), L'\x25CF');
    return text;
}

void Document::PaintBox(HDC dc, const Box& box) const {
    RECT rc = box.rc;
    if (box.kind == BoxKind::Fill) {
        // A fill without a background colour draws nothing but a possible frame.
        if (box.back != CLR_INVALID) {
            fw::UniqueGdiObject brush(::CreateSolidBrush(box.back));
            ::FillRect(dc, &rc, static_cast<HBRUSH>(brush.get()));
        }
        // Any non-empty text marks a bordered table.
        if (!box.text.empty()) ::FrameRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
        return;
    }
    fw::SelectedObject selected(dc, Font(box.font));
    ::SetTextColor(dc, box.color);
    if (box.kind == BoxKind::Text) {
        ::TextOutW(dc, rc.left, rc.top, box.text.c_str(), static_cast<int>(box.text.size()));
        return;
    }
    fw::UniqueGdiObject brush(::CreateSolidBrush(box.back));
    ::FillRect(dc, &rc, static_cast<HBRUSH>(brush.get()));
    // The focused control gets a blue frame; others get grey.
    const bool focused = box.node == m_focus;
    fw::UniqueGdiObject frame(::CreateSolidBrush(focused ? RGB(0, 102, 204) : RGB(118, 118, 118)));
    ::FrameRect(dc, &rc, static_cast<HBRUSH>(frame.get()));
    RECT inner = rc;
    InflateRect(&inner, -5, 0);
    if (box.kind == BoxKind::Button) {
        ::DrawTextW(dc, box.text.c_str(), -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (box.kind == BoxKind::Select) {
        // The arrow is drawn right-aligned in the same inner rectangle as the label.
        std::wstring label = SelectedOption(box.node, nullptr) + L"";
        ::DrawTextW(dc, label.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        ::DrawTextW(dc, L"\x25BC", -1, &inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else {
        const std::wstring text = FieldText(box.node);
        // The select-all highlight is painted behind the text, from the left edge to the text
        // width.
        if (focused && m_selectAll && !text.empty()) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            RECT sel{inner.left, inner.top + 4, inner.left + size.cx, inner.bottom - 4};
            fw::UniqueGdiObject selBrush(::CreateSolidBrush(RGB(173, 214, 255)));
            ::FillRect(dc, &sel, static_cast<HBRUSH>(selBrush.get()));
        }
        ::DrawTextW(dc, text.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The caret is always drawn at the end of the text, since editing only appends or removes
        // at the end.
        if (focused) {
            SIZE size{};
            ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            const int x = inner.left + size.cx + 1;
            ::PatBlt(dc, x, rc.top + 5, 1, rc.bottom - rc.top - 10, BLACKNESS);
        }
    }
}

void Document::Paint(HDC dc, const RECT& client) {
    // Relays out only when the client width changed, then repaints the whole page.
    Layout(dc, client.right - client.left);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT bar{client.left, client.top, client.right, client.top + kTitleBar};
    fw::UniqueGdiObject barBrush(::CreateSolidBrush(RGB(222, 225, 230)));
    ::FillRect(dc, &bar, static_cast<HBRUSH>(barBrush.get()));
    ::SetBkMode(dc, TRANSPARENT);
    Style titleStyle;
    titleStyle.size = 14;
    {
        fw::SelectedObject selected(dc, Font(FontFor(titleStyle)));
        ::SetTextColor(dc, RGB(40, 40, 40));
        RECT titleRc = bar;
        InflateRect(&titleRc, -kMargin, 0);
        // An untitled page shows its URL.
        const std::wstring title = Title().empty() ? m_url : Title();
        ::DrawTextW(dc, title.c_str(), -1, &titleRc,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    for (const Box& box : m_boxes) PaintBox(dc, box);
}

// ------------------------------------------------------------------ input

const Node* Document::HitTest(POINT pt) {
    EnsureLayout();
    // Later boxes lie on top (a table's content over its fill).
    for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it)
        if (PtInRect(&it->rc, pt)) return it->node;
    // Points outside every box give the body, so the result is null only when the page has no
    // element.
    return Body();
}

std::vector<const Node*> Document::FocusableNodes() const {
    std::vector<const Node*> out;
    for (const Node* node : AllElements(*m_root)) {
        // Selects, links with href and visible inputs, in AllElements order.
        if (node->tag == "select" || (node->tag == "a" && node->Attr("href")) ||
            (node->tag == "input" && InputType(node) != "hidden"))
            out.push_back(node);
    }
    return out;
}

void Document::Invalidate() {
    // Invalidates the whole window without erasing the background; Paint fills everything itself.
    if (m_host && m_host->ViewWindow()) ::InvalidateRect(m_host->ViewWindow(), nullptr, FALSE);
}

void Document::OnMouseUp(POINT pt) { ClickElement(HitTest(pt), pt); }

void Document::ClickElement(const Node* node, POINT pt) {
    if (!node) return;
    // Holds a reference because an onclick handler or the navigation it starts may release this
    // document.
    ComPtr<Document> keepAlive(this);
    // Only text fields and selects take focus; clicking anything else clears it.
    m_focus = (IsTextField(node) || node->tag == "select") ? node : nullptr;
    m_selectAll = false;
    Invalidate();
    // The default action runs only if no handler cancelled it and a host exists.
    if (FireClick(node, pt) && m_host) DefaultAction(node);
}

// True unless a handler cancelled the click.
bool Document::FireClick(const Node* node, POINT pt) {
    ComPtr<EventObject> event;
    event.Attach(new EventObject(ElementFor(node), L"click", pt));
    VARIANTARG arg;
    arg.vt = VT_DISPATCH;
    arg.pdispVal = static_cast<IHTMLEventObj*>(event.Get());
    Variant result;
    m_events.Fire(DISPID_HTMLDOCUMENTEVENTS2_ONCLICK, &arg, 1, &result);
    // A handler returning false cancels the click; otherwise the event object decides.
    if (result.vt == VT_BOOL && result.boolVal == VARIANT_FALSE) return false;
    return event->Allowed();
}

void Document::DefaultAction(const Node* node) {
    // The nearest anchor with href wins, so clicking text inside a link follows the link.
    if (const Node* link = node->Closest("a")) {
        if (const std::string* href = link->Attr("href")) {
            m_host->NavigateFromPage(Widen(ResolveUrl(Narrow(m_url), *href)));
            return;
        }
    }
    // Only submit inputs submit; button and reset inputs do nothing.
    if (node->tag == "input" && InputType(node) == "submit") {
        if (const Node* form = node->Closest("form")) SubmitForm(form, node);
        return;
    }
    if (node->tag == "select") {
        const int count = static_cast<int>(FindAll(*node, "option").size());
        // Each click moves to the next option, wrapping from the last to the first.
        if (count > 0) m_selected[node] = (m_selected[node] + 1) % count;
        Invalidate();
    }
}

void Document::SubmitForm(const Node* form, const Node* submitter) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const Node* node : AllElements(*form)) {
        const std::string* name = node->Attr("name");
        if (!name || name->empty()) continue;  // unnamed controls are never sent
        if (node->tag == "select") {
            std::wstring value;
            SelectedOption(node, &value);
            fields.emplace_back(*name, Narrow(value));
        } else if (node->tag == "input") {
            const std::string type = InputType(node);
            // Of the buttons, only the one that triggered the submit is sent.
            if ((type == "submit" || type == "button" || type == "reset") && node != submitter) continue;
            // Unchecked boxes and radios are left out; checked ones send their seeded value.
            if ((type == "checkbox" || type == "radio") && !node->Attr("checked")) continue;
            fields.emplace_back(*name, Narrow(m_values[node]));
        }
    }
    const std::string* action = form->Attr("action");
    // A missing action resolves the empty string against the page URL. The fields go into the URL,
    // since NavigateFromPage takes only a URL.
    const std::string target = ResolveUrl(Narrow(m_url), action ? *action : std::string());
    m_host->NavigateFromPage(Widen(FormSubmitUrl(target, fields)));
}

bool Document::OnChar(wchar_t ch) {
    if (!IsTextField(m_focus)) return false;
    std::wstring& value = m_values[m_focus];
    // Enter submits through the form's first submit input. With none, the form is submitted with
    // no button field.
    if (ch == L'\r') {
        const Node* form = m_focus->Closest("form");
        if (form && m_host) {
            ComPtr<Document> keepAlive(this);
            const Node* submit = nullptr;
            for (const Node* n : FindAll(*form, "input"))
                if (InputType(n) == "submit") { submit = n; break; }
            SubmitForm(form, submit);
        }
        return true;
    }
    // Backspace after select-all clears the whole value; otherwise it drops the last character.
    if (ch == L'\b') {
        if (m_selectAll) value.clear();
        else if (!value.empty()) value.pop_back();
    } else if (ch >= 32) {
        if (m_selectAll) value.clear();
        value += ch;
    } else {
        // Other control characters are left for the host.
        return false;
    }
    m_selectAll = false;
    Invalidate();
    return true;
}

bool Document::OnKeyDown(UINT vk) {
    if (vk == VK_TAB) {
        auto nodes = FocusableNodes();
        if (nodes.empty()) return true;
        // GetKeyState is negative while Shift is held.
        const bool back = ::GetKeyState(VK_SHIFT) < 0;
        auto it = std::find(nodes.begin(), nodes.end(), m_focus);
        size_t index;
        // With nothing focused, Tab goes to the first focusable and Shift+Tab to the last.
        if (it == nodes.end()) index = back ? nodes.size() - 1 : 0;
        else index = (static_cast<size_t>(it - nodes.begin()) + (back ? nodes.size() - 1 : 1)) % nodes.size();
        m_focus = nodes[index];
        // Tabbing into a text field selects all of it, so typing replaces the value.
        m_selectAll = IsTextField(m_focus);
        Invalidate();
        return true;
    }
    // Arrow keys step through a focused list's options, as in a browser.
    if (m_focus && m_focus->tag == "select" && (vk == VK_DOWN || vk == VK_UP)) {
        const int count = static_cast<int>(FindAll(*m_focus, "option").size());
        // Up adds count-1, which is one step back with wrap. For example, with 3 options, index 0
        // goes to 2.
        if (count > 0) m_selected[m_focus] = (m_selected[m_focus] + (vk == VK_DOWN ? 1 : count - 1)) % count;
        Invalidate();
        return true;
    }
    // The remaining shortcuts need Ctrl held and a focused text field.
    if (::GetKeyState(VK_CONTROL) >= 0 || !IsTextField(m_focus)) return false;
    std::wstring& value = m_values[m_focus];
    const bool password = InputType(m_focus) == "password";
    switch (vk) {
    case 'A':
        m_selectAll = true;
        break;
    case 'C':
    case 'X':
        // Password text is never copied, so Ctrl+X in a password field changes nothing.
        if (!password && ::OpenClipboard(m_host ? m_host->ViewWindow() : nullptr)) {
            ::EmptyClipboard();
            // The size includes the terminating null that CF_UNICODETEXT expects.
            HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (value.size() + 1) * sizeof(wchar_t));
            if (mem) {
                memcpy(::GlobalLock(mem), value.c_str(), (value.size() + 1) * sizeof(wchar_t));
                ::GlobalUnlock(mem);
                // On success the clipboard owns the memory, so it is freed only when
                // SetClipboardData fails.
                if (!::SetClipboardData(CF_UNICODETEXT, mem)) ::GlobalFree(mem);
            }
            ::CloseClipboard();
            if (vk == 'X') value.clear();
        }
        break;
    case 'V':
        if (::OpenClipboard(m_host ? m_host->ViewWindow() : nullptr)) {
            if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
                if (auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
                    if (m_selectAll) value.clear();
                    // Control characters such as newlines and tabs are dropped from pasted text.
                    for (const wchar_t* c = text; *c; ++c)
                        if (*c >= 32) value += *c;
                    ::GlobalUnlock(data);
                }
            }
            ::CloseClipboard();
        }
        // Select-all ends even when the clipboard could not be opened.
        m_selectAll = false;
        break;
    default:
        return false;
    }
    Invalidate();
    return true;
}

STDMETHODIMP Document::TranslateAccelerator(MSG* msg) {
    // Tab and the editing shortcuts are the page's; everything else goes
    // through the host's own dispatch.
    if (!msg || msg->message != WM_KEYDOWN) return S_FALSE;
    const UINT vk = static_cast<UINT>(msg->wParam);
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    // A shortcut OnKeyDown declines still returns S_FALSE, so the host handles it.
    if (vk == VK_TAB || (ctrl && (vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X')))
        return OnKeyDown(vk) ? S_OK : S_FALSE;
    return S_FALSE;
}

}  // namespace orvfb
