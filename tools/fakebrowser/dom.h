// DOM objects handed to the page's script-less clients: an element, a
// click event object and a list of elements.
#pragma once

#include "document.h"

namespace orvfb {

// Wraps one Node. The ComPtr to its document keeps alive the tree that m_node points into.
class Element final : public fw::ComObject<IHTMLElementStubs>, private LiveObject {
public:
    Element(ComPtr<Document> doc, const Node* node) : m_doc(std::move(doc)), m_node(node) {}
    const Node* GetNode() const { return m_node; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    // Reports no type info; like Invoke and GetIDsOfNames, this leaves the element reachable only
    // through IHTMLElement's vtable.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP get_tagName(BSTR* p) override;
    STDMETHODIMP getAttribute(BSTR name, LONG flags, VARIANT* value) override;
    STDMETHODIMP setAttribute(BSTR name, VARIANT value, LONG flags) override;
    STDMETHODIMP get_parentElement(IHTMLElement** p) override;
    STDMETHODIMP get_id(BSTR* p) override;
    STDMETHODIMP get_className(BSTR* p) override;
    STDMETHODIMP get_innerText(BSTR* p) override;
    STDMETHODIMP get_offsetLeft(LONG* p) override;
    STDMETHODIMP get_offsetTop(LONG* p) override;
    STDMETHODIMP get_offsetWidth(LONG* p) override;
    STDMETHODIMP get_offsetHeight(LONG* p) override;
    STDMETHODIMP get_document(IDispatch** p) override;
    STDMETHODIMP click() override;

private:
    // The destructor is private, so an Element ends only through Release.
    ~Element() = default;
    ComPtr<Document> m_doc;
    const Node* m_node;
};

// Carries one click's source, type and point, plus the returnValue a sink may set; the document
// reads that back through Allowed.
class EventObject final : public fw::ComObject<IHTMLEventObjStubs>, private LiveObject {
public:
    EventObject(ComPtr<IHTMLElement> source, const wchar_t* type, POINT pt)
        : m_source(std::move(source)), m_type(type), m_pt(pt) {}
    // False when a handler set returnValue to false.
    bool Allowed() const { return m_returnValue.vt != VT_BOOL || m_returnValue.boolVal != VARIANT_FALSE; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP get_srcElement(IHTMLElement** p) override;
    STDMETHODIMP get_type(BSTR* p) override { return ReturnBstr(m_type, p); }
    // Stores any VARIANT as it is. Only a VT_BOOL VARIANT_FALSE makes Allowed return false, so
    // putting VT_I4 0 still counts as allowed.
    STDMETHODIMP put_returnValue(VARIANT v) override { return ::VariantCopy(&m_returnValue, &v); }
    STDMETHODIMP get_returnValue(VARIANT* p) override { ::VariantInit(p); return ::VariantCopy(p, &m_returnValue); }
    // Only stored here, then read back by get_cancelBubble.
    STDMETHODIMP put_cancelBubble(VARIANT_BOOL v) override { m_cancelBubble = v; return S_OK; }
    STDMETHODIMP get_cancelBubble(VARIANT_BOOL* p) override { *p = m_cancelBubble; return S_OK; }
    // clientX and x report the same point, as do clientY and y.
    STDMETHODIMP get_clientX(LONG* p) override { *p = m_pt.x; return S_OK; }
    STDMETHODIMP get_clientY(LONG* p) override { *p = m_pt.y; return S_OK; }
    STDMETHODIMP get_x(LONG* p) override { *p = m_pt.x; return S_OK; }
    STDMETHODIMP get_y(LONG* p) override { *p = m_pt.y; return S_OK; }
    // Always reports button 1, whatever the click was.
    STDMETHODIMP get_button(LONG* p) override { *p = 1; return S_OK; }

private:
    ~EventObject() = default;
    ComPtr<IHTMLElement> m_source;
    std::wstring m_type;
    POINT m_pt;
    // Starts out empty, so Allowed is true until a sink puts a VT_BOOL false here.
    Variant m_returnValue;
    VARIANT_BOOL m_cancelBubble = VARIANT_FALSE;
};

// A snapshot: the node list is fixed when the list is built and does not follow later changes to
// the document.
class ElementList final : public fw::ComObject<IHTMLElementCollection>, private LiveObject {
public:
    ElementList(ComPtr<Document> doc, std::vector<const Node*> nodes) : m_doc(std::move(doc)), m_nodes(std::move(nodes)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP toString(BSTR* p) override { return ReturnBstr(L"[object]", p); }
    STDMETHODIMP put_length(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_length(LONG* p) override;
    // Enumeration is not supported, so callers walk the list with get_length and item.
    STDMETHODIMP get__newEnum(IUnknown** p) override { if (p) *p = nullptr; return E_NOTIMPL; }
    // item(index) or item(name or id); tags(name) gives the elements with that tag.
    STDMETHODIMP item(VARIANT name, VARIANT index, IDispatch** p) override;
    STDMETHODIMP tags(VARIANT tag, IDispatch** p) override;

private:
    ~ElementList() = default;
    ComPtr<Document> m_doc;
    std::vector<const Node*> m_nodes;
};

}  // namespace orvfb
