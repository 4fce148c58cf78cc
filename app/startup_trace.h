// Timing of the start, step by step, for the start-up benchmark: when the
// environment variable ORV_STARTUP_TRACE names a file, each Mark appends
// "<milliseconds since the process was created> <milliseconds on the
// system's performance counter> <step>" to it; the counter is the same in
// every process, so a second process's steps line up with the first's.
// Without the variable a mark costs one test of a flag.
#pragma once

namespace startup_trace {

void Mark(const wchar_t* step);
// Put before every later step of this process ("game: "), so two processes
// writing into one file stay apart.
void SetProcessPrefix(const wchar_t* prefix);

}  // namespace startup_trace
