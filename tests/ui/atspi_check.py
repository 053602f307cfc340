"""Reads the running desktop program through AT-SPI, as a screen reader does, and types beacons.

Usage (inside an X server and a D-Bus session of its own; atspi_check.sh sets them up):
    python3 atspi_check.py PROGRAM
"""

import sys

import pyatspi

from atspi_session import DecoderApp, wait_until

NAMED = [
    ("Beacon text", "text"),
    ("Decoded frame", "text"),
    ("Frame selector", "scroll bar"),
    ("Telemetry chart", None),
    ("Battery Voltage", "radio button"),
    ("System Current", "radio button"),
    ("Battery temperature", "radio button"),
    ("Uptime", "radio button"),
    ("Save a picture of the window", "push button"),
    ("File", "menu item"),
    ("Open\u2026", "menu item"),
    ("Exit", "menu item"),
    ("TLM File", "menu item"),
    ("Write CSV File", "menu item"),
    ("Info", "menu item"),
]

RETURN_KEYSYM = 0xFF0D
TAB_KEYSYM = 0xFF09
LEFT_KEYSYM = 0xFF51
UP_KEYSYM = 0xFF52
RIGHT_KEYSYM = 0xFF53

failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message)
    if not condition:
        failures.append(message)


def wait_or_false(condition, timeout=10):
    """Like wait_until, but false instead of an exception when time runs out."""
    try:
        return wait_until(condition, timeout=timeout)
    except TimeoutError:
        return False


def type_text(text):
    """Types `text` key by key into the focused control, as the user would."""
    for char in text:
        keysym = RETURN_KEYSYM if char == "\n" else ord(char)
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def press_key(keysym, times=1):
    """Presses and releases one key, as the user would."""
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def main():
    program = sys.argv[1]
    with DecoderApp(program) as app:
        for name, role in NAMED:
            node = app.find(name, role)
            check(node is not None, f"'{name}' ({role or 'any role'}) is on the bus")

        position = app.find_description("Frame position")
        status = app.find_description("Status")
        check(position is not None and position.getRoleName() == "label",
              "the position label is described as 'Frame position'")
        check(status is not None and status.getRoleName() == "label",
              "the status line is described as 'Status'")
        check(position is not None and position.name == "0/0", "before any beacon it reads 0/0")

        beacon_text = app.find("Beacon text", "text")
        decoded = app.find("Decoded frame", "text")
        selector = app.find("Frame selector", "scroll bar")
        focused = wait_or_false(lambda: beacon_text.getState().contains(pyatspi.STATE_FOCUSED))
        check(focused, "the beacon text has the focus at start")
        check(not selector.getState().contains(pyatspi.STATE_ENABLED),
              "the frame selector is disabled without frames")

        type_text("t1 kcaj xa05\n")
        wait_or_false(lambda: position.name == "1/1")
        check(position.name == "1/1", f"after one typed beacon the position reads 1/1 "
                                      f"(reads {position.name!r})")
        check(app.text_of(decoded).startswith("CW beacon: T1KCAJXA05\n"
                                              "Battery Voltage: 6.9V .. 7.0V\n"),
              "the decoded frame reads the first beacon")

        type_text("T1AVZSXN1A\nQSB 73\n")
        wait_or_false(lambda: position.name == "2/2")
        check(position.name == "2/2", f"a second typed beacon is shown, 2/2 "
                                      f"(reads {position.name!r})")
        # The frame count moves at the second beacon; the rest of the typing may still be on
        # its way.
        wait_or_false(lambda: "QSB 73" in app.text_of(beacon_text))
        check("QSB 73" in app.text_of(beacon_text), "the beacon text holds what was typed")

        # The cursor goes up past "QSB 73" and the second beacon to the first one.
        press_key(UP_KEYSYM, 3)
        wait_or_false(lambda: position.name == "1/2")
        check(position.name == "1/2", f"the cursor on the first beacon's line shows 1/2 "
                                      f"(reads {position.name!r})")
        check(app.text_of(decoded).startswith("CW beacon: T1KCAJXA05\n"),
              "the decoded frame reads the beacon the cursor is on")

        # Tab goes to the quantity buttons, the decoded frame, the chart, the frame selector.
        press_key(TAB_KEYSYM, 4)
        focused = wait_or_false(lambda: selector.getState().contains(pyatspi.STATE_FOCUSED))
        check(focused, "four Tabs from the beacon text reach the frame selector")
        press_key(RIGHT_KEYSYM)
        wait_or_false(lambda: position.name == "2/2")
        check(position.name == "2/2", f"Right steps to the next frame (reads {position.name!r})")
        press_key(LEFT_KEYSYM)
        wait_or_false(lambda: position.name == "1/2")
        check(position.name == "1/2", f"Left steps back (reads {position.name!r})")

        selector.queryValue().currentValue = 2
        wait_or_false(lambda: position.name == "2/2")
        check(position.name == "2/2", "moving the selector to 2 reads 2/2")
        frame = app.text_of(decoded)
        check(frame.startswith("CW beacon: T1AVZSXN1A\n") and "Safe Mode Uptime: 46 min" in frame,
              "the decoded frame reads the second beacon")
        chart = app.find("Telemetry chart")
        check(chart.description == "Battery Voltage of 2 frames, 5.5 V to 6.95 V",
              f"the chart describes its bars ({chart.description!r})")

    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
