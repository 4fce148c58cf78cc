// The login picture composed away from the window thread: the skin's picture
// with the program's version in its corner, as premultiplied ARGB rows ready
// for a layered window. The launcher starts composing it as early as it can,
// so the decoding and drawing overlap the making of its first windows; the
// login window takes it when it is made.
#pragma once

#include <cstdint>
#include <vector>

namespace Gdiplus {
class Graphics;
}

namespace login_picture {

struct Composed {
    unsigned dpi = 96;  // the scale it was composed for
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top-down rows, premultiplied ARGB

    bool Empty() const { return pixels.empty(); }
};

// Starts composing on a thread of its own, at the system's DPI (where the
// login window will be made); GDI+ must be up. Once.
void StartComposing();
// The composed picture at `dpi`, waiting for the thread; composed here when
// nothing was started or the thread's picture is for another DPI. Empty
// when the picture cannot be loaded. What is taken is gone: a second call
// composes anew.
Composed TakeComposed(unsigned dpi);
// Waits for a composition nobody took (the process ends without a login).
void Abandon();

// The program's own FileVersion at the bottom right of a surface of that
// size, shown at `dpi`.
void DrawVersionText(Gdiplus::Graphics& graphics, int width, int height, unsigned dpi);

}  // namespace login_picture
