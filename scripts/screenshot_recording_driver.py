"""Opens a recording at start, photographs the window while it is read and when it is done."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "ui"))
from atspi_session import DecoderApp, wait_until  # noqa: E402


def shoot(app, path):
    """Writes the screen area of the main window to `path`."""
    x, y, width, height = app.extents(app.window)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                    path], check=True)
    print(f"wrote {path}")


def main():
    program, recording, out_dir = sys.argv[1:4]
    os.makedirs(out_dir, exist_ok=True)
    with DecoderApp(program, [recording]) as app:
        status = wait_until(lambda: app.find_description("Status"), what="Label3")
        position = app.find_description("Frame position")
        wait_until(lambda: status.name.startswith("Reading"), what="the reading to start")
        # Some frames in, the progress bar part way.
        wait_until(lambda: position.name.endswith("/5") or "/" in position.name and
                   int(position.name.split("/")[1]) >= 5, timeout=60, what="five frames")
        shoot(app, os.path.join(out_dir, "recording_reading.png"))
        print(f"while reading: {status.name!r}, {position.name}")
        wait_until(lambda: " heard" in status.name and not status.name.startswith("Reading"),
                   timeout=120, what="the end of the recording")
        time.sleep(0.5)
        shoot(app, os.path.join(out_dir, "recording_done.png"))
        print(f"done: {status.name!r}, {position.name}")


if __name__ == "__main__":
    main()
