#!/usr/bin/env python3
# Puts keysyms on spare keycodes of the X server while a client stays
# connected (the server restores its keymap when the last one leaves).
# xdotool types a character that the keymap lacks by binding it to a spare
# keycode for the one keystroke and unbinding it at once; a program that
# reads its events a little late (a loaded machine) looks the key up after
# the unbinding and gets no character. With the character in the keymap,
# xdotool types it like any other key.
#
# Usage: bind_keysym.py KEYSYM...   (DISPLAY names the server)
import ctypes
import ctypes.util
import sys


def main():
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11') or 'libX11.so.6')
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
    xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]
    xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise SystemExit('cannot open the display')
    first = ctypes.c_int()
    last = ctypes.c_int()
    xlib.XDisplayKeycodes(display, ctypes.byref(first), ctypes.byref(last))
    count = last.value - first.value + 1
    per_code = ctypes.c_int()
    keysyms = xlib.XGetKeyboardMapping(display, first.value, count, ctypes.byref(per_code))
    width = per_code.value
    spare = [first.value + i for i in reversed(range(count))
             if not any(keysyms[i * width + j] for j in range(width))]
    xlib.XFree(keysyms)
    names = sys.argv[1:]
    if len(spare) < len(names):
        raise SystemExit('not enough spare keycodes')
    for name, keycode in zip(names, spare):
        keysym = xlib.XStringToKeysym(name.encode())
        if keysym == 0:
            raise SystemExit('no keysym named ' + name)
        # The same with and without Shift.
        both = (ctypes.c_ulong * 2)(keysym, keysym)
        xlib.XChangeKeyboardMapping(display, keycode, 2, both, 1)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)
    return 0


if __name__ == '__main__':
    sys.exit(main())
