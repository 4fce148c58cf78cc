// The platform simulator as seen from a Windows test started by
// tests/win/with-sim.sh: its address, its request log and its switches.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// True when the test runs under with-sim.sh (ORV_SIM_PORT is set).
bool SimAvailable();
// "http://127.0.0.1:PORT"
std::wstring SimBase();
// Request targets in arrival order ("/guest/c/?gid=hyorv", ...), from the
// simulator's request log.
std::vector<std::string> SimRequestTargets();
// Replaces the simulator's configuration (or, with merge, its top-level
// keys); false when the simulator refused it.
bool SimSetConfig(const std::string& json, bool merge = true);

}  // namespace testing_support

// In a gtest body: skips the test when no simulator was started for it.
#define ORV_REQUIRE_SIM()                                                  \
    do {                                                                   \
        if (!::testing_support::SimAvailable())                            \
            GTEST_SKIP() << "needs the simulator: run under with-sim.sh";  \
    } while (0)
