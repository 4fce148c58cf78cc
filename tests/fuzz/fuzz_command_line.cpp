// Any command line gives exactly one role without crashing.
#include "app/command_line.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two bytes a code unit, like the UTF-16 the system hands over.
    std::wstring line;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        line.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    const RoleChoice choice = SelectRole(line);
    if (choice.role == ProcessRole::Swap)
        RoleAfterSwap(line);
    return 0;
}
