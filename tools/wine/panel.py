#!/usr/bin/python3
"""A desktop panel for the tests: one dock window along an edge of the screen.

    panel.py [bottom|top|left] [--size PIXELS]

Maps a window of type _NET_WM_WINDOW_TYPE_DOCK that reserves its edge with
_NET_WM_STRUT_PARTIAL, so a window manager (and Wine through it) sees a work
area smaller than the screen, as a player's taskbar makes it. Stays up until
killed or its X server ends; the window goes with the X connection. Needs
only libX11.
"""
import argparse
import ctypes
import sys

_x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
_x11.XRootWindow.restype = ctypes.c_ulong
_x11.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

_PROP_MODE_REPLACE = 0
_PANEL_GREY = 0x404040


def geometry(edge, size, width, height):
    """The panel's rectangle (x, y, w, h) and its 12 _NET_WM_STRUT_PARTIAL values."""
    # left, right, top, bottom, then start and end of each edge's span.
    if edge == "top":
        return (0, 0, width, size), [0, 0, size, 0, 0, 0, 0, 0, 0, width - 1, 0, 0]
    if edge == "left":
        return (0, 0, size, height), [size, 0, 0, 0, 0, height - 1, 0, 0, 0, 0, 0, 0]
    return (0, height - size, width, size), [0, 0, 0, size, 0, 0, 0, 0, 0, 0, 0, width - 1]


def set_cardinals(display, window, name, kind, values):
    # Format-32 properties are passed as C longs, whatever their size.
    data = (ctypes.c_long * len(values))(*values)
    _x11.XChangeProperty(display, window, _x11.XInternAtom(display, name, False),
                         _x11.XInternAtom(display, kind, False), 32, _PROP_MODE_REPLACE, data, len(values))


def main():
    parser = argparse.ArgumentParser(description="A dock panel that reserves an edge of the screen.")
    parser.add_argument("edge", nargs="?", default="bottom", choices=["bottom", "top", "left"])
    parser.add_argument("--size", type=int, default=40, help="thickness in pixels (default 40)")
    args = parser.parse_args()

    display = _x11.XOpenDisplay(None)
    if not display:
        sys.exit("panel.py: cannot open the X display")
    screen = _x11.XDefaultScreen(display)
    root = _x11.XRootWindow(display, screen)
    (x, y, w, h), strut = geometry(args.edge, args.size, _x11.XDisplayWidth(display, screen),
                                   _x11.XDisplayHeight(display, screen))
    window = _x11.XCreateSimpleWindow(display, root, x, y, w, h, 0, 0, _PANEL_GREY)
    dock = _x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_DOCK", False)
    set_cardinals(display, window, b"_NET_WM_WINDOW_TYPE", b"ATOM", [dock])
    set_cardinals(display, window, b"_NET_WM_STRUT_PARTIAL", b"CARDINAL", strut)
    # The older four-value form, for window managers that read only that.
    set_cardinals(display, window, b"_NET_WM_STRUT", b"CARDINAL", strut[:4])
    # Its place and size as the program's own (USPosition, USSize, PPosition,
    # PSize, PMinSize, PMaxSize): without them the window manager places the
    # dock like any new window, in the middle of the screen.
    set_cardinals(display, window, b"WM_NORMAL_HINTS", b"WM_SIZE_HINTS",
                  [1 | 2 | 4 | 8 | 16 | 32, x, y, w, h, w, h, w, h] + [0] * 9)
    _x11.XMapWindow(display, window)
    _x11.XFlush(display)

    # No events are selected, so this only waits on the connection: killed
    # (SIGTERM's default action) or left without its display, whose loss
    # Xlib's I/O error handler turns into an exit, the panel goes.
    event = ctypes.create_string_buffer(256)  # an XEvent is 192 bytes at most
    while True:
        _x11.XNextEvent(display, event)


if __name__ == "__main__":
    main()
