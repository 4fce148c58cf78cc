/*
 * Implements the COM DOM objects that wrap nodes of a Document's tree. Element answers tag,
 * attribute, text and geometry queries by reading its Node and by calling back into the Document
 * through AttributeOf, SetValue, RectOf, ClickElement and ElementFor. Each object holds a ComPtr
 * to its document, which keeps alive the tree that its raw Node pointers point into. EventObject
 * hands out the element it was built with. ElementList is a fixed list of node pointers that can
 * be indexed by position, looked up by id or name, or filtered by tag; AllElements builds such a
 * list for a whole document.
 */
#include "dom.h"

#include <cwctype>

namespace orvfb {
namespace {

// Stores the interface pointer the caller has already cast, then AddRefs the object. Because every
// QueryInterface below routes IUnknown and IDispatch through the same cast, all three IIDs give
// back one identical pointer.
template <typename T>
HRESULT Hand(T* object, IUnknown* as, void** ppv) {
    *ppv = as;
    object->AddRef();
    return S_OK;
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Depth-first, in document order, so "<p>a<b>b</b>c</p>" yields "abc". Text nodes are appended
// before their own children are walked.
void CollectText(const Node& node, std::string& out) {
    if (node.IsText()) out += node.text;
    for (const auto& child : node.children) CollectText(*child, out);
}

// Pre-order walk: each element comes before its descendants, and the starting node itself is left
// out. The continue skips a text node together with anything below it.
void CollectElements(const Node& node, std::vector<const Node*>& out) {
    for (const auto& child : node.children) {
        if (child->IsText()) continue;
        out.push_back(child.get());
        CollectElements(*child, out);
    }
}

}  // namespace

// ------------------------------------------------------------------ Element

STDMETHODIMP Element::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLElement)
        return Hand(this, static_cast<IHTMLElement*>(this), ppv);
    return E_NOINTERFACE;
}

namespace {

// Tags the engine knows read in upper case, as a browser reports HTML
// elements; any other tag keeps the case the page wrote ("aA" stays "aA").
bool IsKnownTag(const std::string& tag) {
    // An exact, case-sensitive match against each entry in turn.
    static const char* const kKnown[] = {
        "a", "b", "body", "br", "button", "div", "em", "form", "h1", "h2", "h3", "head", "hr",
        "html", "i", "iframe", "frame", "img", "input", "label", "li", "meta", "ol", "option",
        "p", "pre", "script", "select", "small", "span", "strong", "style", "table", "td",
        "textarea", "th", "title", "tr", "u", "ul"};
    for (const char* known : kKnown)
        if (tag == known)
            return true;
    return false;
}

}  // namespace

STDMETHODIMP Element::get_tagName(BSTR* p) {
    // An unknown tag whose written form is "aA" reports "aA". A known tag "div" that the page
    // wrote as "Div" reports "DIV". A node with no written form always reports its tag in upper
    // case.
    if (m_node->written.empty() || IsKnownTag(m_node->tag))
        return ReturnBstr(Upper(Widen(m_node->tag)), p);
    return ReturnBstr(Widen(m_node->written), p);
}

STDMETHODIMP Element::getAttribute(BSTR name, LONG flags, VARIANT* value) {
    if (!value || !name) return E_POINTER;
    ::VariantInit(value);
    // The length comes from SysStringLen, so the name keeps any embedded NUL instead of ending at
    // the first one.
    const std::wstring wanted(name, ::SysStringLen(name));
    std::wstring text = m_doc->AttributeOf(m_node, wanted, flags);
    // VT_NULL is returned only when all three hold: the text is empty, the node has no such
    // attribute, and the name is not "value". As a result, "value" always comes back as a BSTR,
    // even when it is empty.
    if (text.empty() && !m_node->Attr(Narrow(wanted)) && wanted != L"value") {
        value->vt = VT_NULL;  // as the browser answers for a missing attribute
        return S_OK;
    }
    value->vt = VT_BSTR;
    // The released BSTR now belongs to the caller's VARIANT.
    value->bstrVal = Bstr(text).release();
    return S_OK;
}

STDMETHODIMP Element::setAttribute(BSTR name, VARIANT value, LONG) {
    if (!name) return E_POINTER;
    // "value" is the only attribute that can be written; the flags argument is ignored. When
    // SetValue returns false, the call fails with E_INVALIDARG.
    if (std::wstring(name, ::SysStringLen(name)) != L"value") return E_NOTIMPL;
    return m_doc->SetValue(m_node, VariantText(&value)) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP Element::get_parentElement(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    const Node* parent = m_node->parent;
    // The #document root is never reported as a parent, so the top element gets a null parent
    // together with S_OK.
    if (!parent || parent->tag == "#document") return S_OK;
    *p = m_doc->ElementFor(parent).Detach();
    return S_OK;
}

STDMETHODIMP Element::get_id(BSTR* p) {
    // A missing id gives an empty string, not the VT_NULL that getAttribute returns.
    const std::string* id = m_node->Attr("id");
    return ReturnBstr(id ? Widen(*id) : std::wstring(), p);
}

STDMETHODIMP Element::get_className(BSTR* p) {
    const std::string* cls = m_node->Attr("class");
    return ReturnBstr(cls ? Widen(*cls) : std::wstring(), p);
}

STDMETHODIMP Element::get_innerText(BSTR* p) {
    std::string text;
    CollectText(*m_node, text);
    std::string collapsed = CollapseSpaces(text);
    // Trims one space from the front and one from the back of the collapsed text.
    if (!collapsed.empty() && collapsed.front() == ' ') collapsed.erase(0, 1);
    if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return ReturnBstr(Widen(collapsed), p);
}

// Offsets are read from RectOf each time they are asked for, so they follow the document's current
// layout.
STDMETHODIMP Element::get_offsetLeft(LONG* p) { *p = m_doc->RectOf(m_node).left; return S_OK; }
STDMETHODIMP Element::get_offsetTop(LONG* p) { *p = m_doc->RectOf(m_node).top; return S_OK; }
STDMETHODIMP Element::get_offsetWidth(LONG* p) {
    RECT rc = m_doc->RectOf(m_node);
    *p = rc.right - rc.left;
    return S_OK;
}
STDMETHODIMP Element::get_offsetHeight(LONG* p) {
    RECT rc = m_doc->RectOf(m_node);
    *p = rc.bottom - rc.top;
    return S_OK;
}

STDMETHODIMP Element::get_document(IDispatch** p) {
    if (!p) return E_POINTER;
    *p = static_cast<IHTMLDocument2*>(m_doc.Get());
    (*p)->AddRef();
    return S_OK;
}

STDMETHODIMP Element::click() {
    RECT rc = m_doc->RectOf(m_node);
    // Clicks at the centre of the element, using integer division: a rect of (10,20)-(110,40)
    // clicks at (60,30).
    m_doc->ClickElement(m_node, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    return S_OK;
}

// ------------------------------------------------------------------ EventObject

STDMETHODIMP EventObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLEventObj)
        return Hand(this, static_cast<IHTMLEventObj*>(this), ppv);
    return E_NOINTERFACE;
}

STDMETHODIMP EventObject::get_srcElement(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = m_source.Get();
    if (*p) (*p)->AddRef();
    return S_OK;
}

// ------------------------------------------------------------------ ElementList

STDMETHODIMP ElementList::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLElementCollection)
        return Hand(this, static_cast<IHTMLElementCollection*>(this), ppv);
    return E_NOINTERFACE;
}

STDMETHODIMP ElementList::get_length(LONG* p) {
    if (!p) return E_POINTER;
    *p = static_cast<LONG>(m_nodes.size());
    return S_OK;
}

STDMETHODIMP ElementList::item(VARIANT name, VARIANT, IDispatch** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    Variant index;
    // A value counts as a numeric index only when it converts to VT_I4 and is not a string. A BSTR
    // "0" is therefore looked up as an id or name, while a VT_I4 0 picks the first node. An index
    // outside 0..length-1 fails with E_INVALIDARG.
    if (SUCCEEDED(::VariantChangeType(&index, &name, 0, VT_I4)) && name.vt != VT_BSTR) {
        if (index.lVal < 0 || static_cast<size_t>(index.lVal) >= m_nodes.size()) return E_INVALIDARG;
        *p = m_doc->ElementFor(m_nodes[static_cast<size_t>(index.lVal)]).Detach();
        return S_OK;
    }
    const std::string wanted = Narrow(VariantText(&name));
    for (const Node* node : m_nodes) {
        const std::string* id = node->Attr("id");
        const std::string* nm = node->Attr("name");
        // Returns the first node in list order whose id or name matches. If nothing matches, *p
        // stays null and the call still returns S_OK.
        if ((id && *id == wanted) || (nm && *nm == wanted)) {
            *p = m_doc->ElementFor(node).Detach();
            return S_OK;
        }
    }
    return S_OK;
}

STDMETHODIMP ElementList::tags(VARIANT tag, IDispatch** p) {
    if (!p) return E_POINTER;
    std::string wanted = Narrow(VariantText(&tag));
    // The wanted tag is lower-cased before it is compared with the stored node tags, so tags("TD")
    // finds nodes tagged "td".
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<const Node*> found;
    for (const Node* node : m_nodes)
        if (node->tag == wanted) found.push_back(node);
    *p = new ElementList(m_doc, std::move(found));
    return S_OK;
}

// Every element of a document in document order, for get_all.
std::vector<const Node*> AllElements(const Node& root) {
    // The root is not part of the result, because CollectElements leaves out its starting node.
    std::vector<const Node*> out;
    CollectElements(root, out);
    return out;
}

}  // namespace orvfb
