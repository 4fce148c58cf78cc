// What a process of the program leaves when it meets an exception nothing
// handles: a small dump (thread stacks, modules, the faulting context) in
// the data folder's "crash" folder, the newest few kept, one line in the
// update log; then the process ends, telling the player first where asked.
#pragma once

namespace crash_capture {

enum class Farewell {
    TellThePlayer,  // the skinned box says the program closes and where the dump is
    Quiet,          // ends at once (the frame brings a lost game back)
};

// From here on, for the rest of the process; a later call changes the role
// the dumps are named after and the farewell (a swap that goes on as the
// launcher). The role goes into the dump's name: ASCII letters only.
void Install(const wchar_t* role, Farewell farewell);

}  // namespace crash_capture
