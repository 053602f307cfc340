"""Loads the sample log, steps through frames and photographs the windows; see screenshot.sh."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "ui"))
from atspi_session import CAPTURE_BUTTON, DecoderApp, wait_until  # noqa: E402


def shoot(app, node, path):
    """Writes the screen area of `node` to `path`."""
    time.sleep(0.5)  # let the last repaint reach the screen
    x, y, width, height = app.extents(node)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                    path], check=True)
    print(f"wrote {path} ({width}x{height})")


def check_capture(path, copy_to):
    """Checks the program's capture: client-area size, palette PNG; keeps a copy to look at."""
    described = subprocess.run(["identify", "-format", "%w %h %[type] %[colorspace]", path],
                               check=True, capture_output=True, text=True).stdout.split()
    width, height = int(described[0]), int(described[1])
    print(f"capture: {width}x{height} {' '.join(described[2:])}")
    if (width, height) != (655, 573):
        raise SystemExit(f"the capture is {width}x{height}, not the client area's 655x573")
    if "Palette" not in described[2]:
        raise SystemExit(f"the capture is not a palette image: {described[2]}")
    shutil.copyfile(path, copy_to)
    # Flattened onto a chequer board, transparent parts show as such when looked at.
    subprocess.run(["convert", "-size", f"{width}x{height}", "pattern:checkerboard", path,
                    "-composite", copy_to.replace(".png", "_on_chequers.png")], check=True)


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

        # The program's own capture: the client area as a palette PNG, background transparent.
        status = app.find_description("Status")
        app.press(CAPTURE_BUTTON, "push button")
        wait_until(lambda: status.name.endswith(" saved"), what="the capture")
        capture = status.name[: -len(" saved")]
        print(f"the program saved {capture}")
        check_capture(capture, os.path.join(out_dir, "capture.png"))

        app.press("Info", "menu item")
        info = wait_until(lambda: app.find(" Info"), what="the Info window")
        shoot(app, info, os.path.join(out_dir, "info_window.png"))


if __name__ == "__main__":
    main()
