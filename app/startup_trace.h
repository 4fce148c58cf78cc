// Timing of the start, step by step, for the start-up benchmark: when the
// environment variable ORV_STARTUP_TRACE names a file, each Mark appends
// "<milliseconds since the process was created> <step>" to it. Without the
// variable a mark costs one test of a flag.
#pragma once

namespace startup_trace {

void Mark(const wchar_t* step);

}  // namespace startup_trace
