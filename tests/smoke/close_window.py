#!/usr/bin/python3
# Sends a window the close request a window manager would send (WM_DELETE_WINDOW).
# Usage: close_window.py <window id>
import sys

from Xlib import X, display, protocol

d = display.Display()
win = d.create_resource_object("window", int(sys.argv[1], 0))
protocols = d.intern_atom("WM_PROTOCOLS")
delete = d.intern_atom("WM_DELETE_WINDOW")
event = protocol.event.ClientMessage(
    window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
win.send_event(event, event_mask=X.NoEventMask)
# A round trip, so the request has been handled before this connection closes.
d.sync()
