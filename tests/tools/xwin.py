#!/usr/bin/env python3
"""Finds and drives top-level X windows for the real-window tests, without a window manager.

Talks to libX11 and libXtst through ctypes, so it needs no Python packages and no -dev package:
the libraries come with x11-utils. Commands (window ids are printed and taken in hex):

  wait TITLE [TITLE...]     wait for a viewable top-level window with one of these titles
  wait-dialog OWNER         wait for a viewable window that is transient for OWNER
  gone WINDOW               wait until WINDOW is no longer viewable
  title WINDOW              print the window's title
  geometry WINDOW           print "X Y WIDTH HEIGHT" of its client area on the screen
  close WINDOW              ask the window to close, as a window manager does (WM_DELETE_WINDOW)
  key WINDOW KEYSYM         give WINDOW the input focus and type one key through XTEST; a chord
                            is written with "+" (Control_L+c)
  type WINDOW TEXT          give WINDOW the input focus and type TEXT (ASCII) key by key, with
                            Shift where the character needs it
  click WINDOW X Y BUTTON   move the pointer to (X, Y) of WINDOW and click BUTTON (1 left, 3 right)
  menu WINDOW X Y           right-click (X, Y) of WINDOW and wait for the menu that opens
  viewable WINDOW           exit 0 if the window is viewable, 1 otherwise
  icon WINDOW               print "WIDTHxHEIGHT" of each image of the window icon (_NET_WM_ICON)

Waits give up after --timeout seconds (default 20) with exit code 1.
"""

import argparse
import ctypes
import ctypes.util
import sys
import time

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", Window),
        ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


IsViewable = 2
ClientMessage = 33
RevertToParent = 2
CurrentTime = 0
AnyPropertyType = 0
Success = 0


def load(name):
    # find_library() may run a compiler to search; the soname is known.
    try:
        return ctypes.CDLL("lib%s.so.6" % name)
    except OSError:
        return ctypes.CDLL(ctypes.util.find_library(name))


xlib = load("X11")
xtst = load("Xtst")

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
xlib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
xlib.XGetTransientForHint.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window)]
xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XKeycodeToKeysym.restype = ctypes.c_ulong
xlib.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xlib.XWarpPointer.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_int, ctypes.c_int]
xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Windows come and go while we look at them; a request on a vanished window must not end us.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ErrorHandler(lambda display, event: 0)
xlib.XSetErrorHandler(ignore_errors)

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("xwin: cannot open the X display")
root = xlib.XDefaultRootWindow(display)


def atom(name):
    return xlib.XInternAtom(display, name.encode(), 0)


def children(window):
    root_ret, parent_ret = Window(), Window()
    kids = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not xlib.XQueryTree(display, window, ctypes.byref(root_ret), ctypes.byref(parent_ret),
                           ctypes.byref(kids), ctypes.byref(count)):
        return []
    result = [kids[i] for i in range(count.value)]
    if kids:
        xlib.XFree(kids)
    return result


def viewable(window):
    attributes = XWindowAttributes()
    if not xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return False
    return attributes.map_state == IsViewable


def override_redirect(window):
    attributes = XWindowAttributes()
    return bool(xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes))
                and attributes.override_redirect)


def property_bytes(window, name):
    actual_type, actual_format = Atom(), ctypes.c_int()
    count, remaining = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    status = xlib.XGetWindowProperty(display, window, atom(name), 0, 65536, 0, AnyPropertyType,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format),
                                     ctypes.byref(count), ctypes.byref(remaining), ctypes.byref(data))
    if status != Success or not data.value:
        return None
    try:
        if actual_format.value != 8:
            return None
        return ctypes.string_at(data.value, count.value)
    finally:
        xlib.XFree(data)


def property_longs(window, name):
    actual_type, actual_format = Atom(), ctypes.c_int()
    count, remaining = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    status = xlib.XGetWindowProperty(display, window, atom(name), 0, 1 << 20, 0, AnyPropertyType,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format),
                                     ctypes.byref(count), ctypes.byref(remaining), ctypes.byref(data))
    if status != Success or not data.value:
        return []
    try:
        # Xlib hands out 32-bit items as C longs.
        if actual_format.value != 32:
            return []
        return list(ctypes.cast(data.value, ctypes.POINTER(ctypes.c_ulong))[:count.value])
    finally:
        xlib.XFree(data)


def title(window):
    raw = property_bytes(window, "_NET_WM_NAME")
    if raw is not None:
        return raw.decode("utf-8", "replace")
    raw = property_bytes(window, "WM_NAME")
    return raw.decode("latin-1") if raw is not None else None


def transient_for(window):
    owner = Window()
    if xlib.XGetTransientForHint(display, window, ctypes.byref(owner)):
        return owner.value
    return None


def top_levels():
    return [w for w in children(root) if viewable(w)]


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            seen = ["0x%x %r" % (w, title(w)) for w in top_levels()]
            sys.exit("xwin: timed out waiting for %s; viewable top-level windows: %s" % (what, seen or "none"))
        time.sleep(0.05)


def parse_window(text):
    return int(text, 16)


def cmd_wait(args):
    wanted = set(args.titles)
    found = wait_for(lambda: next((w for w in top_levels() if title(w) in wanted), None),
                     args.timeout, "a window titled %s" % " or ".join(repr(t) for t in args.titles))
    print("0x%x" % found)


def cmd_wait_dialog(args):
    owner = parse_window(args.owner)
    # Tool tips and menus are override-redirect windows; a dialog is managed like any window.
    found = wait_for(lambda: next((w for w in top_levels() if transient_for(w) == owner and not override_redirect(w)),
                                  None),
                     args.timeout, "a dialog of 0x%x" % owner)
    print("0x%x" % found)


def cmd_gone(args):
    window = parse_window(args.window)
    wait_for(lambda: not viewable(window), args.timeout, "0x%x to go away" % window)


def cmd_title(args):
    name = title(parse_window(args.window))
    if name is None:
        sys.exit("xwin: window %s has no title" % args.window)
    print(name)


def cmd_geometry(args):
    window = parse_window(args.window)
    attributes = XWindowAttributes()
    if not xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        sys.exit("xwin: no window %s" % args.window)
    x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
    xlib.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
    print(x.value, y.value, attributes.width, attributes.height)


def cmd_close(args):
    window = parse_window(args.window)
    event = XEvent()
    event.xclient.type = ClientMessage
    event.xclient.window = window
    event.xclient.message_type = atom("WM_PROTOCOLS")
    event.xclient.format = 32
    event.xclient.data[0] = atom("WM_DELETE_WINDOW")
    event.xclient.data[1] = CurrentTime
    if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        sys.exit("xwin: cannot send to %s" % args.window)
    xlib.XSync(display, 0)


def require_xtest():
    numbers = [ctypes.c_int() for _ in range(4)]
    if not xtst.XTestQueryExtension(display, *[ctypes.byref(n) for n in numbers]):
        sys.exit("xwin: the X server has no XTEST extension")


def cmd_key(args):
    window = parse_window(args.window)
    require_xtest()
    keycodes = []
    for name in args.keysym.split("+"):
        keycode = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(name.encode()))
        if not keycode:
            sys.exit("xwin: no key for %s" % name)
        keycodes.append(keycode)
    # Without a window manager nobody else moves the focus to a new dialog.
    xlib.XSetInputFocus(display, window, RevertToParent, CurrentTime)
    xlib.XSync(display, 0)
    time.sleep(0.2)
    for keycode in keycodes:
        xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    for keycode in reversed(keycodes):
        xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    xlib.XSync(display, 0)


# Keysym names of the punctuation a path or a file name may hold.
PUNCTUATION = {":": "colon", "\\": "backslash", "/": "slash", ".": "period", "_": "underscore",
               "-": "minus", " ": "space"}


def cmd_type(args):
    window = parse_window(args.window)
    require_xtest()
    shift = xlib.XKeysymToKeycode(display, xlib.XStringToKeysym(b"Shift_L"))
    xlib.XSetInputFocus(display, window, RevertToParent, CurrentTime)
    xlib.XSync(display, 0)
    time.sleep(0.2)
    for char in args.text:
        keysym = xlib.XStringToKeysym(PUNCTUATION.get(char, char).encode())
        keycode = xlib.XKeysymToKeycode(display, keysym) if keysym else 0
        if not keycode:
            sys.exit("xwin: no key for %r" % char)
        shifted = xlib.XKeycodeToKeysym(display, keycode, 0) != keysym
        if shifted:
            xtst.XTestFakeKeyEvent(display, shift, 1, 0)
        xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
        xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
        if shifted:
            xtst.XTestFakeKeyEvent(display, shift, 0, 0)
        xlib.XSync(display, 0)
        time.sleep(0.02)


def click(window, x_in, y_in, button):
    require_xtest()
    x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
    xlib.XTranslateCoordinates(display, window, root, x_in, y_in, ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(child))
    xlib.XSetInputFocus(display, window, RevertToParent, CurrentTime)
    xtst.XTestFakeMotionEvent(display, -1, x.value, y.value, 0)
    xlib.XSync(display, 0)
    time.sleep(0.2)
    xtst.XTestFakeButtonEvent(display, button, 1, 0)
    xtst.XTestFakeButtonEvent(display, button, 0, 0)
    xlib.XSync(display, 0)


def cmd_click(args):
    click(parse_window(args.window), args.x, args.y, args.button)


def popups():
    def sized(window):
        attributes = XWindowAttributes()
        return (xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes))
                and attributes.width > 8 and attributes.height > 8)
    return {w for w in top_levels() if override_redirect(w) and sized(w)}


def cmd_menu(args):
    # A context menu is an override-redirect window that shows up after the right click; keys
    # typed before it is there would go to the window under it.
    before = popups()
    click(parse_window(args.window), args.x, args.y, 3)
    found = wait_for(lambda: next(iter(popups() - before), None), args.timeout,
                     "a menu after a right click on %s" % args.window)
    print("0x%x" % found)


def cmd_icon(args):
    values = property_longs(parse_window(args.window), "_NET_WM_ICON")
    while len(values) >= 2:
        width, height = values[0], values[1]
        print("%dx%d" % (width, height))
        values = values[2 + width * height:]


def cmd_viewable(args):
    sys.exit(0 if viewable(parse_window(args.window)) else 1)


def main():
    parser = argparse.ArgumentParser(description="Find and drive X windows for tests.")
    parser.add_argument("--timeout", type=float, default=20.0)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("wait")
    p.add_argument("titles", nargs="+")
    p.set_defaults(run=cmd_wait)
    p = sub.add_parser("wait-dialog")
    p.add_argument("owner")
    p.set_defaults(run=cmd_wait_dialog)
    for name, run in (("gone", cmd_gone), ("title", cmd_title), ("geometry", cmd_geometry),
                      ("close", cmd_close), ("viewable", cmd_viewable), ("icon", cmd_icon)):
        p = sub.add_parser(name)
        p.add_argument("window")
        p.set_defaults(run=run)
    p = sub.add_parser("key")
    p.add_argument("window")
    p.add_argument("keysym")
    p.set_defaults(run=cmd_key)
    p = sub.add_parser("type")
    p.add_argument("window")
    p.add_argument("text")
    p.set_defaults(run=cmd_type)
    p = sub.add_parser("click")
    p.add_argument("window")
    p.add_argument("x", type=int)
    p.add_argument("y", type=int)
    p.add_argument("button", type=int)
    p.set_defaults(run=cmd_click)
    p = sub.add_parser("menu")
    p.add_argument("window")
    p.add_argument("x", type=int)
    p.add_argument("y", type=int)
    p.set_defaults(run=cmd_menu)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
