/*
 * Writes and removes per-program DWORD values under the current user's feature-control keys, one
 * subkey per entry of a fixed table; removal also deletes a subkey left empty.
 */
#include "install/browser_features.h"

#include "framework/handles.h"

#include <windows.h>

namespace {

const wchar_t kFeatureControl[] = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";

struct Feature {
    const wchar_t* key;
    DWORD value;
};

const Feature kFeatures[] = {
    {L"FEATURE_BROWSER_EMULATION", 11001},  // newest mode of the installed engine
    {L"FEATURE_DISABLE_NAVIGATION_SOUNDS", 1},
    {L"FEATURE_GPU_RENDERING", 1},
};

std::wstring KeyOf(const Feature& feature) { return kFeatureControl + std::wstring(feature.key); }

// Also false when the query fails, so a key whose contents cannot be read is kept.
bool KeyIsEmpty(HKEY key) {
    DWORD subkeys = 0, values = 0;
    return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

}  // namespace

bool WriteBrowserFeatures(const std::wstring& programName) {
    // An empty value name is the key's default value, which is no program's.
    if (programName.empty())
        return false;
    bool all = true;
    for (const Feature& feature : kFeatures) {
        fw::UniqueHKey key;
        // all sits last in the expression so that a failure never short-circuits later entries:
        // each feature is still attempted, and the result only reports that one of them failed.
        all = ::RegCreateKeyExW(HKEY_CURRENT_USER, KeyOf(feature).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, key.put(), nullptr) == ERROR_SUCCESS &&
              ::RegSetValueExW(key.get(), programName.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&feature.value), sizeof(feature.value)) == ERROR_SUCCESS &&
              all;
    }
    return all;
}

void RemoveBrowserFeatures(const std::wstring& programName) {
    if (programName.empty())
        return;
    for (const Feature& feature : kFeatures) {
        const std::wstring path = KeyOf(feature);
        bool empty = false;
        {
            fw::UniqueHKey key;
            // A feature key that cannot be opened holds nothing to remove; the deletion's result
            // is not checked, because emptiness decides instead.
            if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE, key.put()) !=
                ERROR_SUCCESS)
                continue;
            ::RegDeleteValueW(key.get(), programName.c_str());
            empty = KeyIsEmpty(key.get());
        }
        if (empty)
            ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
}
