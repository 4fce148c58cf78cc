// The frame's title-strip buttons: ids, faces, sizes and places, counted from
// the right edge of the client area. Also the strip's own numbers.
#pragma once

#include "app/window_messages.h"

#include <array>

namespace frame_layout {

// The game window keeps it free too: one number for both processes.
constexpr int kStripHeight = kFrameTitleStripHeight;
constexpr int kButtonTop = 3;
constexpr int kRestoredWidth = 1000;
constexpr int kRestoredHeight = 700;
// The tray menu opens this far left of the cursor.
constexpr int kTrayMenuShift = 130;

struct ButtonSpec {
    unsigned id;
    unsigned normal, hover, pressed;  // PNG resource ids
    int width, height;
    int fromRight;  // x = client right - fromRight
    const wchar_t* toolTip;  // null: none
};

// In the order the frame sets them up and shows or hides them.
constexpr std::array<ButtonSpec, 9> kButtons{{
    {1001, 207, 208, 227, 28, 26, 28, nullptr},                          // close
    {1008, 220, 213, 228, 28, 26, 57, nullptr},                          // maximise
    {1002, 221, 217, 229, 28, 26, 57, nullptr},                          // restore
    {1003, 209, 210, 230, 28, 26, 86, nullptr},                          // minimise
    {1007, 211, 212, 231, 59, 24, 522, L"选择新的服务器"},               // server
    {1005, 223, 215, 233, 97, 24, 294, L"老板键（快捷键F10）"},          // boss key
    {1004, 224, 214, 234, 85, 24, 192, L"全屏/取消全屏（快捷键F11）"},   // fullscreen
    {1021, 226, 219, 236, 78, 24, 458, L"刷新"},                         // refresh
    {1030, 252, 253, 261, 85, 24, 384, L"清除缓存"},                     // clear cache
}};

}  // namespace frame_layout
