"""Loads the sample log, steps through frames and photographs the windows; see screenshot.sh."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "ui"))
from atspi_session import DecoderApp, wait_until  # noqa: E402


def shoot(app, node, path):
    """Writes the screen area of `node` to `path`."""
    time.sleep(0.5)  # let the last repaint reach the screen
    x, y, width, height = app.extents(node)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                    path], check=True)
    print(f"wrote {path} ({width}x{height})")


def main():
    program, log, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    with DecoderApp(program, [log]) as app:
        position = wait_until(lambda: app.find_description("Frame position"), what="Label2")
        wait_until(lambda: position.name.startswith("1/"), what="the log to be decoded")
        selector = app.find("Frame selector", "scroll bar")
        selector.queryValue().currentValue = 4
        wait_until(lambda: position.name.startswith("4/"), what="frame 4")
        shoot(app, app.window, os.path.join(out_dir, "main_window.png"))

        app.press("Uptime", "radio button")
        selector.queryValue().currentValue = 12
        wait_until(lambda: position.name.startswith("12/"), what="frame 12")
        shoot(app, app.window, os.path.join(out_dir, "main_window_uptime.png"))

        app.press("Info", "menu item")
        info = wait_until(lambda: app.find(" Info"), what="the Info window")
        shoot(app, info, os.path.join(out_dir, "info_window.png"))


if __name__ == "__main__":
    main()
