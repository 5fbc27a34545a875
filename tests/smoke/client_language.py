#!/usr/bin/python3
# Reads the real client through the desktop's accessibility interface (AT-SPI), as a screen
# reader does: the titles of its menu bar, then opens the last menu's first entry with the
# mouse (xdotool, at the place AT-SPI gives), reads the title of the dialog that opens, looks
# for a mapped window of that title on the display (its _NET_WM_NAME, Qt adds " — Kavex
# Client"), and closes the dialog with its button.
# Usage: client_language.py <menu titles, comma-separated> <dialog title>
# Prints what it read; ends 0 when both are as expected, 1 otherwise.
import subprocess
import sys
import time

import pyatspi
from Xlib import X, display

want_menus = sys.argv[1].split(",")
want_dialog = sys.argv[2]


def wait_for(find, what, seconds=20):
    until = time.time() + seconds
    while time.time() < until:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    print("client_language: no " + what)
    sys.exit(1)


def children(node):
    try:
        return [c for c in node if c is not None]
    except Exception:
        return []


def app():
    for a in children(pyatspi.Registry.getDesktop(0)):
        if a.name == "kavex-client":
            return a
    return None


def find(node, role, name=None, depth=6):
    for c in children(node):
        if c.getRoleName() == role and (name is None or c.name == name):
            return c
        if depth > 0:
            hit = find(c, role, name, depth - 1)
            if hit is not None:
                return hit
    return None


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


client = wait_for(app, "application kavex-client on the accessibility bus")
bar = wait_for(lambda: find(client, "menu bar"), "menu bar")
menus = [m.name for m in children(bar) if m.getRoleName() == "menu item"]
print("client_language: menu bar " + ", ".join(menus))
if menus != want_menus:
    print("client_language: expected the menu bar " + ", ".join(want_menus))
    sys.exit(1)

last = [m for m in children(bar) if m.getRoleName() == "menu item"][-1]
click(last)
entry = wait_for(lambda: find(last, "menu item"), "entry in the menu " + last.name)
time.sleep(0.3)
click(entry)
dialog = wait_for(lambda: find(client, "dialog", want_dialog, depth=0), "dialog " + want_dialog)
print("client_language: dialog " + dialog.name)
# The window system knows it by the same title (Qt adds " — Kavex Client").
def window_named():
    # The window's UTF-8 name as the window manager reads it, whatever this locale is.
    x = display.Display()
    name_atom, utf8 = x.intern_atom("_NET_WM_NAME"), x.intern_atom("UTF8_STRING")
    for win in x.screen().root.query_tree().children:
        prop = win.get_full_property(name_atom, utf8)
        if prop is None:
            continue
        value = prop.value
        name = value.decode("utf-8") if isinstance(value, bytes) else str(value)
        if name.startswith(want_dialog) and win.get_attributes().map_state == X.IsViewable:
            return name
    return None


wait_for(window_named, "window titled " + want_dialog + " on the display")
ok = find(dialog, "push button")
if ok is not None:
    click(ok)
