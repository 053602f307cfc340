"""Starts orvane-decoder and reads it through AT-SPI, as a screen reader would.

Run inside an X server and a D-Bus session of its own, e.g. from bash:
    source scripts/virtual_display.sh && with_virtual_display dbus-run-session -- python3 ...
"""

import os
import subprocess
import time

import pyatspi

APP_NAME = "orvane-decoder"
# The accessible name of the "S" button, which saves a picture of the window.
CAPTURE_BUTTON = "Save a picture of the window"


def wait_until(condition, timeout=10.0, what="condition"):
    """Polls `condition` until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(0.05)


def walk(node, depth=0):
    """Every accessible object below `node`, with its depth."""
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


class DecoderApp:
    """The running program and its accessible tree."""

    def __init__(self, program, args=(), cwd=None):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([program, *args], env=env, cwd=cwd)
        self.app = wait_until(self._find_app, timeout=20, what="the program on the AT-SPI bus")
        self.window = wait_until(lambda: self.find_role("frame"), what="the main window")

    def _find_app(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"the program ended with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == APP_NAME:
                return app
        return None

    def find(self, name, role=None, under=None):
        """The first object with this accessible name (and role name), or None."""
        for node, _ in walk(under or self.app):
            if node.name == name and (role is None or node.getRoleName() == role):
                return node
        return None

    def find_role(self, role, under=None):
        for node, _ in walk(under or self.app):
            if node.getRoleName() == role:
                return node
        return None

    def find_description(self, description, under=None):
        for node, _ in walk(under or self.app):
            if node.description == description:
                return node
        return None

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def press(self, name, role=None):
        """Does the default action (press, click) of the named object."""
        node = wait_until(lambda: self.find(name, role), what=f"'{name}'")
        node.queryAction().doAction(0)

    def extents(self, node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
