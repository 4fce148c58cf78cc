// Entry points of the in-process server: the class object for the
// WebBrowser class id and the unload check.
#include "browser.h"

#include <exdisp.h>

namespace orvfb {
namespace {

// Count of LockServer calls. DllCanUnloadNow needs this and g_liveObjects both at zero.
std::atomic<long> g_locks{0};

// Class object for CLSID_WebBrowser. It only builds Browser instances and refuses aggregation.
class ClassFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // No AddRef is needed here because the counts below are fixed.
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // A static object: its count does not matter.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return Browser::Create(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        // TRUE adds a lock and FALSE removes one, so callers must pair their calls.
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};

// The single factory that DllGetClassObject hands out; it lives for the whole life of the DLL.
ClassFactory g_factory;

}  // namespace
}  // namespace orvfb

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Thread attach and detach notifications are switched off, since this entry point only
        // acts on process attach.
        orvfb::g_module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only the WebBrowser class id is served; any other gives CLASS_E_CLASSNOTAVAILABLE.
    if (clsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
    return orvfb::g_factory.QueryInterface(riid, ppv);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return orvfb::g_liveObjects == 0 && orvfb::g_locks == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
