"""A screen reader's view of the running program, read through AT-SPI.

Started by AccessibilityProgramTest with the program already on the display and the
accessibility bus up. It drives the program with the keyboard (xdotool), as a person
would, waits for each step through what AT-SPI reports, and checks what a reader finds:
the names of the views, the files in their descriptions, the panes' text, the status
panels, the colour attributes of a differing cell, and the notification said after each
jump. It prints what it read, one line a thing, and ends with status 0 when every check
held, 1 at the first that did not (saying which).
"""

import argparse
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402

DEADLINE = 40.0


class Failure(Exception):
    pass


def say(*words):
    print(*words, flush=True)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, condition, deadline=DEADLINE):
    """Polls condition until it gives a true value, which it returns."""
    end = time.monotonic() + deadline
    while True:
        pump()
        try:
            value = condition()
        except (GLib.Error, LookupError, RuntimeError):
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out after {deadline:.0f} s waiting for {what}")
        time.sleep(0.1)


def check(what, seen, expected):
    if seen != expected:
        raise Failure(f"{what}: read {seen!r}, expected {expected!r}")


def descendants(root, wanted):
    return pyatspi.findAllDescendants(root, wanted)


def dump_line(data):
    return "".join(f"{b:02X} " for b in data)


def cell_text(address, left, right):
    # As the program's tooltip names a cell.
    return f"アドレス 0x{address:06X} ({address})\u3000左 {left:02X}\u3000右 {right:02X}"


class Reader:
    def __init__(self, args):
        self.args = args
        self.heard = []

    def on_event(self, event):
        # Read at once: a reader speaks what the object holds when the event arrives.
        try:
            if event.type.startswith("object:announcement"):
                self.heard.append(str(event.any_data))
            elif event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                self.heard.append(event.source.name)
        except (GLib.Error, LookupError, RuntimeError):
            pass

    # --- The program and its parts ---

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.args.pid:
                return app
        return None

    def views(self):
        found = descendants(self.app, lambda a: a.getRole() == pyatspi.ROLE_TEXT)
        return {v.name: v for v in found}

    def status_panels(self):
        bars = descendants(self.app, lambda a: a.getRole() == pyatspi.ROLE_STATUS_BAR)
        if len(bars) != 1:
            return None
        panels = []
        for i in range(bars[0].childCount):
            child = bars[0].getChildAtIndex(i)
            if child.getRole() == pyatspi.ROLE_LABEL:
                text = child.queryText()
                panels.append((child.name, text.getText(0, text.characterCount)))
        return panels

    def showing(self, role):
        # A dialog is a window of its own: a child of the application.
        windows = [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]
        return [w for w in windows if w is not None and w.getRole() == role
                and w.getState().contains(pyatspi.STATE_SHOWING)]

    # --- The keyboard ---

    def xdotool(self, *args):
        return subprocess.run([self.args.xdotool, *args], check=False, capture_output=True,
                              text=True, timeout=30).stdout.strip()

    def focus_window(self):
        window = wait_for("the main window on the display", lambda: self.xdotool(
            "search", "--onlyvisible", "--pid", str(self.args.pid), "--name", "Ver").split())
        self.xdotool("windowfocus", "--sync", window[0])

    def open_file(self, side, path):
        """The File menu's open command of a side, the path typed into the dialog."""
        pane = self.panes[side]
        asked = [0.0]

        def menu_open():
            if self.file_menu.getState().contains(pyatspi.STATE_SHOWING):
                return True
            # Asked again now and then: the window may not have had the keyboard yet.
            if time.monotonic() - asked[0] > 3:
                self.focus_window()
                self.xdotool("key", "alt+f")
                asked[0] = time.monotonic()
            return False

        wait_for(f"the File menu (to open the {side} file)", menu_open)
        self.xdotool("key", *(["o"] if side == "left" else ["Down", "Return"]))
        wait_for("the open dialog", lambda: self.showing(pyatspi.ROLE_DIALOG))
        self.xdotool("type", "--delay", "10", path)
        self.xdotool("key", "Return")
        wait_for(f"the {side} pane to describe {path}",
                 lambda: not self.showing(pyatspi.ROLE_DIALOG) and pane.description == path)

    def press(self, key, expected):
        """A key in the right pane; returns what was said then."""
        self.heard.clear()
        self.focus_window()
        self.xdotool("key", key)
        return wait_for(f"{expected!r} to be said after {key}",
                        lambda: expected in self.heard and expected)

    # --- The checks ---

    def run(self):
        a = self.args
        left = open(a.left, "rb").read()
        right = open(a.right, "rb").read()
        differing = [i for i in range(len(left)) if left[i] != right[i]]

        self.app = wait_for("the program on the accessibility bus", self.find_app)
        say("application:", self.app.name)
        # Listening from here on: the program asks which events are wanted once its
        # bridge is up, and hears of every listener that comes later.
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:state-changed:showing", "object:announcement")
        # The File menu: a popup, which the toolkit leaves out of the application's
        # windows, found under its item in the menu bar.
        bar = wait_for("the menu bar", lambda: pyatspi.findDescendant(
            self.app, lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR))
        self.file_menu = bar.getChildAtIndex(0).getChildAtIndex(0)
        check("the File menu", (bar.getChildAtIndex(0).name, self.file_menu.getRole()),
              ("ファイル(F)", pyatspi.ROLE_POPUP_MENU))
        views = wait_for("the three text views", lambda: len(self.views()) == 3 and self.views())
        say("text views:", " | ".join(sorted(views)))
        check("the views' names", sorted(views), sorted(["左のファイル", "右のファイル", "ログ"]))
        self.panes = {"left": views["左のファイル"], "right": views["右のファイル"]}

        self.open_file("left", a.left)
        self.open_file("right", a.right)
        panels = wait_for("the verdict in the status bar", lambda: (
            p := self.status_panels()) and p[0][1] == "２つのファイルは不一致です。" and p)
        for name, text in panels:
            say(f"status panel: {name} = {text!r}")
        check("the status panels' names", [n for n, _ in panels],
              ["比較結果", "左のファイルのサイズ", "右のファイルのサイズ", "予備"])
        check("the left size", panels[1][1], f"File1:Size={len(left)}Byte")

        for side in ("left", "right"):
            pane = self.panes[side]
            text = pane.queryText()
            line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
            say(f"{side} pane: name={pane.name!r} description={pane.description!r}")
            say(f"{side} pane: role={pane.getRoleName()!r} characters={text.characterCount}"
                f" first line={line!r}")
            check(f"the {side} pane's first line", line,
                  dump_line((left if side == "left" else right)[:16]) + "\n")

        # Into the right pane with a click, as a person would, then F6 from the top.
        extents = self.panes["right"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.focus_window()
        self.xdotool("mousemove", str(extents.x + extents.width // 2),
                     str(extents.y + extents.height // 2), "click", "1")
        wait_for("the right pane to take the focus",
                 lambda: self.panes["right"].getState().contains(pyatspi.STATE_FOCUSED))

        first, last = differing[0], differing[-1]
        said = self.press("F6", cell_text(first, left[first], right[first]))
        say("after F6:", said)
        text = self.panes["right"].queryText()
        caret = text.caretOffset
        attributes, start, end = Atspi.Text.get_attribute_run(self.panes["right"], caret, False)
        say(f"right pane at the caret ({caret}, run {start}-{end},"
            f" {text.getText(start, end)!r}):", dict(sorted(attributes.items())))
        check("the red cell's colour", attributes.get("fg-color"), "255,0,0")
        check("the red cell's error mark", attributes.get("invalid"), "spelling")
        check("the red cell's run", end - start, 3)
        attributes, start, end = Atspi.Text.get_attribute_run(self.panes["right"], end, False)
        say(f"right pane after it ({start}-{end}):", dict(sorted(attributes.items())))
        check("the next cell's colour", attributes.get("fg-color"), "0,0,255")
        check("the next cell's error mark", attributes.get("invalid"), None)
        attributes = Atspi.Text.get_attribute_run(self.panes["left"], caret, False)[0]
        say("left pane at the same place:", dict(sorted(attributes.items())))
        check("the left pane's error mark", attributes.get("invalid"), None)

        say("after F6:", self.press("F6", cell_text(last, left[last], right[last])))
        say("after F6:", self.press("F6", "先頭に戻りました\u3000" +
                                    cell_text(first, left[first], right[first])))
        say("after shift+F6:", self.press("shift+F6", "末尾に戻りました\u3000" +
                                          cell_text(last, left[last], right[last])))

        # The same file on both sides: nothing to find.
        self.open_file("right", a.same)
        wait_for("the equal verdict", lambda: (
            p := self.status_panels()) and p[0][1] == "２つのファイルは一致しています。")
        self.xdotool("mousemove", str(extents.x + extents.width // 2),
                     str(extents.y + extents.height // 2), "click", "1")
        say("after F6:", self.press("F6", "相違はありません"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--xdotool", required=True)
    parser.add_argument("--left", required=True)
    parser.add_argument("--right", required=True)
    parser.add_argument("--same", required=True)
    try:
        Reader(parser.parse_args()).run()
    except Failure as failure:
        say("FAILED:", failure)
        return 1
    say("every check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
