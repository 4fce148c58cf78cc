// Plumbing of the COM objects the program implements by hand (browser sites,
// event sinks): reference counting and the IDispatch methods of a sink that
// only answers Invoke.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>

namespace fw {

// The count starts at one for the creator; the object deletes itself when the
// last reference goes. The destructor is virtual, so the most derived one runs.
template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

// An out-pointer set to null before a method answers, as COM asks even of
// a failure.
template <typename T>
void ClearOut(T** out) {
    if (out)
        *out = nullptr;
}

// IDispatch without type information or names: callers know the ids.
template <typename Base>
class InvokeOnly : public Base {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};

}  // namespace fw
