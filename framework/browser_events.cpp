/*
 * Reads browser event arguments through a private copy, so the caller's variant is never changed.
 * VariantCopyInd follows by-reference values before conversion.
 */
#include "framework/browser_events.h"

#include "framework/com_owners.h"

namespace fw {

std::wstring VariantText(const VARIANT& value) {
    UniqueVariant copy;
    if (SUCCEEDED(::VariantCopyInd(&copy, const_cast<VARIANT*>(&value))) &&
        SUCCEEDED(::VariantChangeType(&copy, &copy, 0, VT_BSTR)) && copy.bstrVal)
        return std::wstring(copy.bstrVal, ::SysStringLen(copy.bstrVal));
    return {};
}

DWORD VariantNumber(const VARIANT& value) {
    UniqueVariant copy;
    // Converted to a 32-bit signed value and then cast, so -1 reads as 0xFFFFFFFF. A failed
    // conversion gives 0, the same as a genuine zero.
    if (SUCCEEDED(::VariantCopyInd(&copy, const_cast<VARIANT*>(&value))) &&
        SUCCEEDED(::VariantChangeType(&copy, &copy, 0, VT_I4)))
        return static_cast<DWORD>(copy.lVal);
    return 0;
}

bool ReadUrlArg(const VARIANT& arg, std::wstring* url) {
    if (arg.vt != (VT_BYREF | VT_VARIANT) || !arg.pvarVal || arg.pvarVal->vt != VT_BSTR)
        return false;
    const BSTR text = arg.pvarVal->bstrVal;
    // A null BSTR is still accepted and reads as an empty URL.
    url->assign(text ? text : L"", text ? ::SysStringLen(text) : 0);
    return true;
}

VARIANT_BOOL* BoolOut(const VARIANT& value) {
    return value.vt == (VT_BYREF | VT_BOOL) ? value.pboolVal : nullptr;
}

bool ReadCancel(const VARIANT& value) {
    const VARIANT_BOOL* in = BoolOut(value);
    // A missing or wrongly typed argument reads as no cancel.
    return in && *in != VARIANT_FALSE;
}

void WriteCancel(const VARIANT& value, bool cancel) {
    if (VARIANT_BOOL* out = BoolOut(value))
        *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace fw
