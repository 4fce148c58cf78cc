// Owners for what COM hands around besides interface pointers (those are
// Microsoft::WRL::ComPtr): BSTR, VARIANT, and the thread's OLE initialisation.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace fw {

// A BSTR freed with SysFreeString.
class UniqueBstr {
public:
    UniqueBstr() = default;
    explicit UniqueBstr(const std::wstring& text)
        : m_value(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    explicit UniqueBstr(const wchar_t* text) : m_value(text ? ::SysAllocString(text) : nullptr) {}
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    UniqueBstr(UniqueBstr&& other) noexcept : m_value(other.release()) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueBstr() { reset(); }

    BSTR get() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }
    // Hands the string to a caller that frees it (an out parameter).
    BSTR release() { return std::exchange(m_value, nullptr); }
    void reset(BSTR value = nullptr) {
        if (m_value)
            ::SysFreeString(m_value);
        m_value = value;
    }
    // For calls that fill in a BSTR.
    BSTR* put() {
        reset();
        return &m_value;
    }
    // The whole string, embedded zeros included; empty for null.
    std::wstring text() const { return m_value ? std::wstring(m_value, ::SysStringLen(m_value)) : std::wstring(); }

private:
    BSTR m_value = nullptr;
};

// A VARIANT initialised here and cleared on scope exit.
class UniqueVariant : public VARIANT {
public:
    UniqueVariant() { ::VariantInit(this); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { ::VariantClear(this); }

    void reset() {
        ::VariantClear(this);
        ::VariantInit(this);
    }
    // Hands the value to a caller that clears it (an out parameter).
    VARIANT release() {
        VARIANT value = *this;
        ::VariantInit(this);
        return value;
    }
    // For calls that fill in a VARIANT.
    VARIANT* put() {
        reset();
        return this;
    }
};

// OLE on this thread for the scope's life; undone only when it was done here.
class OleScope {
public:
    OleScope() : m_result(::OleInitialize(nullptr)) {}
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
    ~OleScope() {
        if (SUCCEEDED(m_result))
            ::OleUninitialize();
    }
    bool ok() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

}  // namespace fw
