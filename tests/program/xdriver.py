#!/usr/bin/python3
"""Drives top-level windows of an X display for the program's end-to-end tests.

  xdriver.py titles                 print the titles of the mapped top-level windows
  xdriver.py wait TITLE SECONDS [NOT_ID]
                                    wait until a mapped window other than NOT_ID has exactly
                                    this title; print its id
  xdriver.py gone TITLE SECONDS     wait until no mapped window has this title
  xdriver.py close TITLE            ask the window to close, as a window manager would, again
                                    every few seconds while it stays (at most 30 s)
  xdriver.py close-once TITLE       ask the window to close once, as a window manager would
  xdriver.py enter TITLE            press Return in the window (answers a message box)
  xdriver.py frame TITLE            print the outer frame of the window as X Y WIDTH HEIGHT:
                                    the window manager's frame around it, or the window itself
  xdriver.py resize TITLE W H       resize the window itself, as a client without a window
                                    manager can
  xdriver.py wm SECONDS             wait until a window manager runs on the display
  xdriver.py key TITLE KEYSYM       press a key in the window (F1, Escape, ...)
  xdriver.py keys TITLE KEYSYM...   press keys in the window one after another, then wait
                                    until the program has handled them
  xdriver.py click TITLE X Y        click the left button at X, Y inside the window

A TITLE of the form id:N names the window of that id (as `wait` prints it) whatever its title.
  xdriver.py iconify TITLE          ask the window manager to minimise the window
  xdriver.py active TITLE SECONDS   wait until a mapped window of this title is the active one
"""
import sys
import time

from Xlib import X, XK, Xutil, display, protocol
from Xlib.ext import xtest


def windows(d):
    found = []

    def walk(window):
        try:
            attrs = window.get_attributes()
            name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), 0)
            title = name.value.decode("utf-8", "replace") if name else window.get_wm_name()
            if attrs.map_state == X.IsViewable and title:
                found.append((title if isinstance(title, str) else title.decode(), window))
            for child in window.query_tree().children:
                walk(child)
        except Exception:  # windows come and go while we look
            pass

    walk(d.screen().root)
    return found


def find(d, title):
    if title.startswith("id:"):
        return [w for _, w in windows(d) if str(w.id) == title[3:]]
    return [w for t, w in windows(d) if t == title]


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def outer_frame(d, window):
    root = d.screen().root
    while True:
        parent = window.query_tree().parent
        if parent is None or parent.id == root.id:
            break
        window = parent
    g = window.get_geometry()
    at = window.translate_coords(root, 0, 0)
    return -at.x, -at.y, g.width, g.height


def wm_running(d):
    root = d.screen().root
    check = root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
    return bool(check and check.value)


def handled(d, window, seconds=30.0):
    """Waits for two answers to _NET_WM_PING from the window's program: events sent before
    them are handled, and so is what their handling posted for later."""
    root = d.screen().root
    root.change_attributes(event_mask=X.StructureNotifyMask)  # where the answers go
    protocols = d.intern_atom("WM_PROTOCOLS")
    ping = d.intern_atom("_NET_WM_PING")
    for stamp in (1, 2):
        window.send_event(protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [ping, stamp, window.id, 0, 0])))
        d.flush()
        deadline = time.time() + seconds
        answered = False
        while not answered:
            if time.time() > deadline:
                return False
            while d.pending_events() and not answered:
                reply = d.next_event()
                answered = (reply.type == X.ClientMessage and reply.client_type == protocols
                            and reply.data[1][0] == ping and reply.data[1][1] == stamp)
            time.sleep(0.01)
    return True


def press(d, name):
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def main():
    d = display.Display()
    command = sys.argv[1]
    if command == "wm":
        return 0 if wait_for(lambda: wm_running(d), float(sys.argv[2])) else 1
    if command == "titles":
        for title, _ in windows(d):
            print(title)
        return 0
    title = sys.argv[2]
    if command == "wait":
        not_id = int(sys.argv[4]) if len(sys.argv) > 4 else -1
        found = []

        def present():
            found[:] = [w for w in find(d, title) if w.id != not_id]
            return bool(found)

        if not wait_for(present, float(sys.argv[3])):
            return 1
        print(found[0].id)
        return 0
    if command == "gone":
        return 0 if wait_for(lambda: not find(d, title), float(sys.argv[3])) else 1
    if command == "active":
        active_atom = d.intern_atom("_NET_ACTIVE_WINDOW")

        def active():
            value = d.screen().root.get_full_property(active_atom, X.AnyPropertyType)
            return bool(value and value.value) and value.value[0] in [w.id for w in find(d, title)]

        return 0 if wait_for(active, float(sys.argv[3])) else 1
    targets = find(d, title)
    if not targets:
        return 1
    window = targets[0]
    if command == "close":
        # Under heavy load the program has been seen to drop a close that arrives while it is
        # still busy (not understood yet); a user would click again, and so does this, until
        # the window is gone or half a minute has passed. The caller checks what happened.
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        deadline = time.time() + 30
        while True:
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            try:
                window.send_event(event)
                d.flush()
            except Exception:  # the window went meanwhile
                return 0
            if wait_for(lambda: window.id not in [w.id for w in find(d, title)], 4.0):
                return 0
            if time.time() > deadline:
                return 0
    if command == "close-once":
        event = protocol.event.ClientMessage(
            window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        d.sync()
        return 0
    if command == "iconify":
        event = protocol.event.ClientMessage(window=window,
                                             client_type=d.intern_atom("WM_CHANGE_STATE"),
                                             data=(32, [Xutil.IconicState, 0, 0, 0, 0]))
        d.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask |
                                   X.SubstructureNotifyMask)
        d.sync()
        return 0 if wait_for(lambda: not find(d, title), 10.0) else 1
    if command == "frame":
        print(*outer_frame(d, window))
        return 0
    if command == "resize":
        window.configure(width=int(sys.argv[3]), height=int(sys.argv[4]))
        d.sync()
        return 0
    if command == "click":
        at = window.translate_coords(d.screen().root, 0, 0)
        xtest.fake_input(d, X.MotionNotify, x=-at.x + int(sys.argv[3]), y=-at.y + int(sys.argv[4]))
        xtest.fake_input(d, X.ButtonPress, 1)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        return 0 if handled(d, window) else 1
    if command == "keys":
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        for name in sys.argv[3:]:
            press(d, name)
        return 0 if handled(d, window) else 1
    if command in ("enter", "key"):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        press(d, "Return" if command == "enter" else sys.argv[3])
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
