// A launcher stand-in for the whole update chain: runs the check against the
// server base given as its argument. Returning means no hand-over took place.
#include "update/updater.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    RunUpdateCheck(argv[1]);
    return 3;
}
