/*
 * Shared COM helpers: UTF-8 and UTF-16 conversion through the Win32 code-page calls, text
 * extraction from string VARIANTs, and ConnectionPoint. ConnectionPoint keeps advised sinks as
 * IDispatch pointers paired with their cookies and fires events by calling Invoke on a copy of
 * that list. It has no reference count of its own; AddRef and Release forward to the container, so
 * handing out the point keeps the container alive.
 */
#include "com.h"

namespace orvfb {

// Raised and lowered by LiveObject's constructor and destructor; DllCanUnloadNow needs it at zero.
std::atomic<long> g_liveObjects{0};
HINSTANCE g_module = nullptr;

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // Two passes: with a null buffer the call returns the needed length, then the second call
    // fills the string. For example, "é" is 2 UTF-8 bytes and gives n = 1. The empty check comes
    // first because a zero input length makes the call fail.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    // Same two-pass sizing in the other direction. For example, L"é" needs n = 2 bytes.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring VariantText(const VARIANT* v) {
    if (!v) return {};
    // A VARIANT held by reference is unwrapped recursively until a string or some other type is
    // reached.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) return VariantText(v->pvarVal);
    // SysStringLen keeps any embedded nulls. A null BSTR falls through and gives empty text.
    if (v->vt == VT_BSTR && v->bstrVal) return std::wstring(v->bstrVal, ::SysStringLen(v->bstrVal));
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal && *v->pbstrVal)
        return std::wstring(*v->pbstrVal, ::SysStringLen(*v->pbstrVal));
    // Numbers and every other type yield empty text; nothing is converted.
    return {};
}

void ConnectionPoint::Fire(DISPID id, VARIANTARG* args, UINT count, VARIANT* result) {
    // A sink may unadvise (or the page navigate away) while being called.
    auto sinks = m_sinks;
    // Holding a container reference keeps this point and its sink list alive even if a sink drops
    // the last outside reference during Invoke.
    ComPtr<IConnectionPointContainer> keepAlive(m_container);
    for (auto& sink : sinks) {
        DISPPARAMS params{args, nullptr, count, 0};
        Variant ignored;
        // Invoke's HRESULT is ignored, so one failing sink does not stop the rest. Every sink gets
        // the same result VARIANT, so the value left there is whatever the last sink to write it
        // stored.
        sink.second->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                            result ? result : &ignored, nullptr, nullptr);
    }
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = m_container;
    // The caller receives the container with a reference added.
    m_container->AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // Sinks are reached through IDispatch whatever interface they were
    // advised for, as the browser does for its event interfaces.
    ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(dispatch.GetAddressOf()))) &&
        FAILED(sink->QueryInterface(IID_PPV_ARGS(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    // Cookies start at 1 and only grow, so 0 never names a sink. A sink advised twice gets two
    // cookies and is called twice per Fire.
    m_sinks.emplace_back(*cookie, dispatch);
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    // Linear search by cookie. An unknown cookie, or one already removed, gives
    // CONNECT_E_NOCONNECTION.
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == cookie) {
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

}  // namespace orvfb
