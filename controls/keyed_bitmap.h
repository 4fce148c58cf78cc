// Colour-keyed skin bitmaps at a window's DPI. The window system cuts away
// exactly the key colour, so a bitmap shown at another scale must neither
// lose key pixels nor gain key-tinted ones where it was filtered.
#pragma once

#include "framework/handles.h"

#include <windows.h>

namespace controls {

// The BITMAP resource `id` for a window at `dpi`: its 96-DPI size scaled,
// from the drawn scale nearest to the DPI (PNG resources, read with GDI+). Where the drawn scale is not
// exact, the picture is filtered and the key cut as the nearest pixel has
// it; pixels next to the cut keep their nearest colour. Null when missing.
fw::UniqueGdi<HBITMAP> LoadKeyedBitmap(UINT id, UINT dpi, COLORREF key);

}  // namespace controls
