"""Drives the installed program as a user would; see package.sh.

Run 1, no conf.ini: the CSV and a capture go to the documents folder, since the program's own
folder is not the user's to write. Run 2, a conf.ini in the user's configuration folder that hides
the "S" button: the program must have read it.
"""

import os
import shlex
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "ui"))
from atspi_session import CAPTURE_BUTTON, DecoderApp, wait_until  # noqa: E402


def written_into(app, status, name, role, suffix, folder):
    """Presses `name` and returns the file the status line then reports, checked to be in `folder`."""
    app.press(name, role)
    wait_until(lambda: status.name.endswith(suffix), what=f"'{name}' to report")
    path = status.name[: -len(suffix)]
    if os.path.dirname(path) != folder or not os.path.isfile(path):
        raise SystemExit(f"'{name}' wrote {path}, not into {folder}")
    return path


def main():
    desktop_entry, log = sys.argv[1:3]
    with open(desktop_entry, encoding="utf-8") as entry:
        exec_line = next(line[len("Exec="):].strip() for line in entry if line.startswith("Exec="))
    command = [word for word in shlex.split(exec_line) if not word.startswith("%")]
    home = os.environ["HOME"]
    documents = os.path.join(home, "Documents")
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "orvane-decoder")

    with DecoderApp(command[0], [*command[1:], log]) as app:
        position = wait_until(lambda: app.find_description("Frame position"), what="Label2")
        wait_until(lambda: position.name.startswith("1/"), what="the log to be decoded")
        status = app.find_description("Status")

        csv = written_into(app, status, "Write CSV File", "menu item", " has been written", documents)
        print(f"CSV written: {csv}")
        capture = written_into(app, status, CAPTURE_BUTTON, "push button", " saved", documents)
        print(f"capture saved: {capture}")

    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "conf.ini"), "w", encoding="utf-8") as settings:
        settings.write("SCREENSHOT = no\r\n")
    with DecoderApp(command[0], [*command[1:], log]) as app:
        wait_until(lambda: app.find_description("Frame position"), what="Label2")
        button = app.find(CAPTURE_BUTTON, "push button")
        if button is not None and button.getState().contains(pyatspi.STATE_SHOWING):
            raise SystemExit("the S button is shown although conf.ini in the configuration folder hides it")
        print(f"conf.ini read from {config}")


if __name__ == "__main__":
    main()
