// Hand-written COM plumbing the engine's objects share: reference counting,
// BSTR and VARIANT owners, a connection point that fires IDispatch events.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>
#include <olectl.h>
#include <wrl/client.h>

#include "framework/com_owners.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace orvfb {

using Microsoft::WRL::ComPtr;

// Objects and locks alive, for DllCanUnloadNow.
extern std::atomic<long> g_liveObjects;
extern HINSTANCE g_module;

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

using Bstr = fw::UniqueBstr;
using Variant = fw::UniqueVariant;

inline HRESULT ReturnBstr(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = Bstr(text).release();
    return S_OK;
}

// Text of a VARIANT holding a string, directly or by reference.
std::wstring VariantText(const VARIANT* v);

// Counts the object in g_liveObjects for its lifetime.
class LiveObject {
protected:
    LiveObject() { ++g_liveObjects; }
    ~LiveObject() { --g_liveObjects; }
};

// One outgoing dispatch interface of a container. Its reference count is
// the container's, so it lives exactly as long as the container.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, const IID& iid) : m_container(container), m_iid(iid) {}

    const IID& Iid() const { return m_iid; }
    bool HasSinks() const { return !m_sinks.empty(); }
    void Clear() { m_sinks.clear(); }
    // Calls Invoke on every sink advised when the call starts. The
    // arguments are in rgvarg order (last argument first).
    void Fire(DISPID id, VARIANTARG* args, UINT count, VARIANT* result = nullptr);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_container->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_container->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

private:
    IConnectionPointContainer* m_container;
    IID m_iid;
    DWORD m_nextCookie = 1;
    std::vector<std::pair<DWORD, ComPtr<IDispatch>>> m_sinks;
};

}  // namespace orvfb
