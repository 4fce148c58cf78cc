#include "install/version_compare.h"

#include <vector>

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The digit runs of the dotted fields, leading zeros dropped; reading stops
// at the first character that is neither a digit nor a dot.
bool SplitFields(const std::wstring& text, std::vector<std::wstring>& fields) {
    if (text.empty() || !IsDigit(text[0]))
        return false;
    std::wstring field;
    for (wchar_t c : text) {
        if (IsDigit(c)) {
            if (!(field.empty() && c == L'0'))
                field += c;
        } else if (c == L'.') {
            fields.push_back(field);
            field.clear();
        } else {
            break;
        }
    }
    fields.push_back(field);
    return true;
}

// Numbers of any length, as digit strings without leading zeros.
int CompareNumbers(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int CompareVersionTexts(const std::wstring& a, const std::wstring& b) {
    std::vector<std::wstring> fieldsA, fieldsB;
    const bool hasA = SplitFields(a, fieldsA);
    const bool hasB = SplitFields(b, fieldsB);
    if (!hasA || !hasB)
        return hasA == hasB ? 0 : (hasA ? 1 : -1);
    const std::size_t count = fieldsA.size() > fieldsB.size() ? fieldsA.size() : fieldsB.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring fa = i < fieldsA.size() ? fieldsA[i] : std::wstring();
        const std::wstring fb = i < fieldsB.size() ? fieldsB[i] : std::wstring();
        if (const int order = CompareNumbers(fa, fb))
            return order;
    }
    return 0;
}
