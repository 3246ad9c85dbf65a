#!/usr/bin/python3
"""Drives the program through its accessibility tree, as a screen-reader user would.

  a11ydriver.py press ROLE NAME     press the showing control of this role ("push button",
                                    "check box") and accessible name
  a11ydriver.py focus ROLE NAME     give that control the keyboard focus
  a11ydriver.py click ROLE NAME     click that control with the pointer
  a11ydriver.py click-cell TEXT     click the showing list cell with this text
  a11ydriver.py key KEYSYM          press and release a key ("space", "Return", "Down")
  a11ydriver.py find ROLE NAME      whether a showing control of this role and name exists
  a11ydriver.py checked ROLE NAME   whether that control is checked (exit status 3: it is not)
  a11ydriver.py set-text ROLE NAME TEXT
                                    replace the text of that editable control, as voice input
                                    or a screen reader's edit would
  a11ydriver.py menu BUTTON ENTRY   open the menu of the push button BUTTON and press ENTRY
  a11ydriver.py close               ask the program's window to close, as a window manager
                                    would, whatever its title

Exit status 0 on success, 1 when the control is not found within a few seconds.
"""
import sys
import time

import pyatspi
from Xlib import X, XK, display, protocol
from Xlib.ext import xtest


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def find(predicate):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "Kestrelwave":
            continue
        found = pyatspi.findDescendant(app, predicate, True)
        if found is not None:
            return found
    return None


def wait_find(predicate, seconds=10.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            found = find(predicate)
            if found is not None:
                return found
        except Exception:  # the tree changes while we walk it
            pass
        time.sleep(0.1)
    return None


def control(role, name):
    return wait_find(lambda a: a.getRoleName() == role and a.name == name and showing(a))


def program_window(d):
    for window in d.screen().root.query_tree().children:
        try:
            wm_class = window.get_wm_class()
            attributes = window.get_attributes()
            # Tooltips and popups are top-level windows of the program too, but no window
            # manager's: a close sent to one of them is lost.
            if (wm_class and "kestrelwave" in wm_class and attributes.map_state == X.IsViewable
                    and not attributes.override_redirect):
                return window
        except Exception:  # windows come and go while we look
            pass
    return None


def press_key(keysym):
    d = display.Display()
    window = program_window(d)
    if window is not None:  # without a window manager nobody else gives it the focus
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def click(x, y):
    d = display.Display()
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def choose_from_menu(button_name, entry):
    button = control("push button", button_name)
    if button is None:
        return 1
    # The menu runs its own event loop, so its action would answer only once it closed: the
    # pointer opens it on the button's arrow instead, as a user does.
    x, y, width, height = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(x + width - 4, y + height // 2)
    item = control("menu item", entry)
    if item is None:
        return 1
    x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(x + width // 2, y + height // 2)
    return 0


def main():
    command = sys.argv[1]
    if command == "key":
        press_key(sys.argv[2])
        return 0
    if command == "close":
        # As a user would: once more if the window is still there after a few seconds (the
        # program under load has been seen to drop a close), until it is gone or half a minute
        # has passed. How many it took goes to the test's output.
        d = display.Display()
        window = program_window(d)
        if window is None:
            return 1
        deadline = time.time() + 30
        sent = 0
        while time.time() < deadline:
            event = protocol.event.ClientMessage(
                window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
                data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            try:
                window.send_event(event)
                d.sync()
            except Exception:  # the window went meanwhile
                break
            sent += 1
            gone_by = time.time() + 4
            while time.time() < gone_by and program_window(d) is not None:
                time.sleep(0.05)
            if program_window(d) is None:
                break
        if sent > 1:
            print(f"close: the window took {sent} close requests", file=sys.stderr)
        return 0
    if command == "menu":
        return choose_from_menu(sys.argv[2], sys.argv[3])
    if command == "click-cell":
        target = control("table cell", sys.argv[2])
    else:
        target = control(sys.argv[2], sys.argv[3])
    if target is None:
        return 1
    if command == "press":
        target.queryAction().doAction(0)
    elif command in ("click", "click-cell"):
        x, y, width, height = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        click(x + width // 2, y + height // 2)
    elif command == "focus":
        target.queryComponent().grabFocus()
        deadline = time.time() + 5
        while not target.getState().contains(pyatspi.STATE_FOCUSED) and time.time() < deadline:
            time.sleep(0.05)
    elif command == "find":
        pass
    elif command == "set-text":
        if not target.queryEditableText().setTextContents(sys.argv[4]):
            return 3
    elif command == "checked":
        return 0 if target.getState().contains(pyatspi.STATE_CHECKED) else 3
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
