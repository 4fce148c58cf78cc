/*
 * Implements a dispatch-only event sink for the page's document. QueryInterface hands out the same
 * IDispatch pointer for all four interfaces it accepts. Invoke ignores every event but the click,
 * then takes the event object from the call's arguments. OnDocumentClick climbs from the clicked
 * element through its parents until it reaches the nearest link. It then writes that link's href
 * as a debugger line.
 */
#include "gamewnd/doc_evt_handler.h"

#include "framework/com_owners.h"
#include "gamewnd/click_log.h"

#include <mshtml.h>
#include <wrl/client.h>

#include <string>

using Microsoft::WRL::ComPtr;

namespace {

constexpr DISPID kDispidOnClick = -600;

// {3050F32D-98B5-11CF-BB82-00AA00BDCE0B}
constexpr IID kIidHtmlEventObj = {0x3050F32D, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// The attribute's text; false when there is none (an absent attribute reads
// as VT_NULL and does not convert).
bool ReadAttributeText(IHTMLElement* element, const wchar_t* name, std::wstring* text) {
    fw::UniqueBstr attribute(name);
    fw::UniqueVariant value;
    // A failed allocation of the name and a failing getAttribute both count as no attribute.
    if (!attribute || FAILED(element->getAttribute(attribute.get(), 0, &value)))
        return false;
    if (FAILED(::VariantChangeType(&value, &value, 0, VT_BSTR)) || value.vt != VT_BSTR)
        return false;
    // A null BSTR reads as empty text, so an empty href still counts as present and is logged.
    text->assign(value.bstrVal ? value.bstrVal : L"", value.bstrVal ? ::SysStringLen(value.bstrVal) : 0);
    return true;
}

}  // namespace

STDMETHODIMP SDocEvtHandler::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kDiidHtmlElementEvents2 &&
        riid != kDiidHtmlDocumentEvents2)
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    // The caller receives its own reference, as COM requires of a successful QueryInterface.
    AddRef();
    return S_OK;
}

STDMETHODIMP SDocEvtHandler::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                    UINT*) {
    if (id != kDispidOnClick)
        return DISP_E_MEMBERNOTFOUND;
    // The result stays empty: the click is never cancelled.
    if (!params || params->cArgs < 1)
        return S_OK;
    // DISPPARAMS keeps its arguments in reverse order, so the first argument (the event object) is
    // the last entry; with cArgs 1 that entry is rgvarg[0].
    const VARIANT& argument = params->rgvarg[params->cArgs - 1];
    IDispatch* eventObject = nullptr;
    // The event object is accepted by value or by reference. Any other type leaves it null, and
    // OnDocumentClick then returns at once.
    if (argument.vt == VT_DISPATCH)
        eventObject = argument.pdispVal;
    else if (argument.vt == (VT_BYREF | VT_DISPATCH) && argument.ppdispVal)
        eventObject = *argument.ppdispVal;
    OnDocumentClick(eventObject);
    return S_OK;
}

void SDocEvtHandler::OnDocumentClick(IDispatch* eventObject) {
    if (!eventObject)
        return;
    ComPtr<IHTMLEventObj> event;
    // A success that still leaves the pointer null is treated as a failure.
    if (FAILED(eventObject->QueryInterface(kIidHtmlEventObj, reinterpret_cast<void**>(event.GetAddressOf()))) ||
        !event)
        return;
    ComPtr<IHTMLElement> element;
    if (FAILED(event->get_srcElement(&element)))
        return;
    // The walk ends without output when the root's parent comes back null.
    while (element) {
        fw::UniqueBstr tagName;
        if (FAILED(element->get_tagName(tagName.put())))
            return;
        // Only the nearest link counts, and the walk stops there whether or not its href could be
        // read.
        if (IsLinkTag(tagName.text())) {
            std::wstring href;
            if (ReadAttributeText(element.Get(), L"href", &href))
                ::OutputDebugStringW(ClickLogLine(href).c_str());
            return;
        }
        ComPtr<IHTMLElement> parent;
        if (FAILED(element->get_parentElement(&parent)))
            return;
        element = parent;
    }
}
