// The updater with its hand-over recorded instead of ending the test
// program: what the updater's tests and its benchmark run.
#pragma once

#include "update/updater.h"

#include <string>

namespace testing_support {

class RecordingUpdater : public CUpdater {
public:
    RecordingUpdater() : CUpdater(L"\\q5orvtmp.exe") {}
    void StartSwap(const std::wstring& program, const std::wstring& target) override {
        swapped = true;
        swapProgram = program;
        swapTarget = target;
    }
    bool swapped = false;
    std::wstring swapProgram, swapTarget;
};

}  // namespace testing_support
