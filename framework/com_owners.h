// Owners for what COM hands around besides interface pointers (those are
// Microsoft::WRL::ComPtr): BSTR, VARIANT, a connection point's advise, and
// the thread's OLE initialisation.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <ocidl.h>
#include <wrl/client.h>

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

// A sink advised to a source's connection point, unadvised when the owner
// goes or is reset (in the manner of WIL's unique_com_token).
class UniqueConnection {
public:
    UniqueConnection() = default;
    UniqueConnection(const UniqueConnection&) = delete;
    UniqueConnection& operator=(const UniqueConnection&) = delete;
    UniqueConnection(UniqueConnection&& other) noexcept
        : m_point(std::move(other.m_point)), m_cookie(std::exchange(other.m_cookie, 0)) {}
    UniqueConnection& operator=(UniqueConnection&& other) noexcept {
        if (this != &other) {
            reset();
            m_point = std::move(other.m_point);
            m_cookie = std::exchange(other.m_cookie, 0);
        }
        return *this;
    }
    ~UniqueConnection() { reset(); }

    // The sink connected to the source's events of that interface; empty when
    // the source has no such point or refuses the sink.
    static UniqueConnection Advise(IUnknown* source, REFIID events, IUnknown* sink) {
        UniqueConnection connection;
        Microsoft::WRL::ComPtr<IConnectionPointContainer> container;
        if (!source || !sink || FAILED(source->QueryInterface(IID_PPV_ARGS(&container))) || !container ||
            FAILED(container->FindConnectionPoint(events, &connection.m_point)) || !connection.m_point)
            return UniqueConnection();
        DWORD cookie = 0;
        if (FAILED(connection.m_point->Advise(sink, &cookie)) || cookie == 0)
            return UniqueConnection();
        connection.m_cookie = cookie;
        return connection;
    }

    void reset() {
        if (m_point && m_cookie)
            m_point->Unadvise(m_cookie);
        m_cookie = 0;
        m_point.Reset();
    }
    explicit operator bool() const { return m_cookie != 0; }

private:
    Microsoft::WRL::ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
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
