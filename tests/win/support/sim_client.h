// The platform simulator as seen from a Windows test started by
// tests/win/with-sim.sh: its address, its configuration and its request log,
// over the simulator's control paths; plus the small pieces tests build its
// configurations from.
#pragma once

#include <string>
#include <vector>

namespace testing_support {
namespace sim {

// The simulator's port (ORV_SIM_PORT); 0 when the program runs without
// with-sim.sh in front.
unsigned Port();
// True when a simulator was started for this program.
bool Available();
// "http://127.0.0.1:PORT"
std::wstring Base();

// Replaces the whole configuration with the JSON text; false when refused.
bool Configure(const std::string& json);
// Replaces only the top-level keys the JSON text names; false when refused.
bool MergeConfig(const std::string& json);

// Request targets the simulator saw, in arrival order
// ("/guest/c/?gid=hyorv", ...), and emptying that log.
std::vector<std::string> Targets();
bool ClearTargets();

// A JSON string literal of the text (UTF-8).
std::string Json(const std::string& text);
std::string Base64(const std::string& bytes);

// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
unsigned ClosedPort();

}  // namespace sim
}  // namespace testing_support

// In a gtest body: skips the test when no simulator was started for it.
#define ORV_REQUIRE_SIM()                                                  \
    do {                                                                   \
        if (!::testing_support::sim::Available())                          \
            GTEST_SKIP() << "needs the simulator: run under with-sim.sh";  \
    } while (0)
