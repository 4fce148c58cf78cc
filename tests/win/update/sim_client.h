// The update tests' side of the platform simulator: its address, its
// configuration and its request log, over the simulator's control paths.
// Also reads the update log back as its line texts.
#pragma once

#include <string>
#include <vector>

namespace sim {

// 0 when the program runs without with-sim.sh in front.
unsigned Port();
std::wstring Base();  // http://127.0.0.1:PORT

// Replaces the whole configuration with the JSON text; false when refused.
bool Configure(const std::string& json);
// Request targets the simulator saw, in order, and emptying that log.
std::vector<std::string> Targets();
bool ClearTargets();

// A JSON string literal of the text (UTF-8).
std::string Json(const std::string& text);
std::string Base64(const std::string& bytes);

// A port on 127.0.0.1 that nothing listens on.
unsigned ClosedPort();

}  // namespace sim

namespace updatelog {

std::wstring Path();
// The caller's texts of every line, without time stamp and tag.
std::vector<std::wstring> Texts();
void Remove();

}  // namespace updatelog
