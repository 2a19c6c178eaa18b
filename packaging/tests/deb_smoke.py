"""The program of the unpacked Debian package starts in the virtual display, shows its main window to the
accessibility bus, and ends with status 0 when the window is closed. Runs with the system Python inside
tests/e2e/session.sh.

Usage: deb_smoke.py PROGRAM SCRATCH_FOLDER
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from desktop import CheckFailed, ask_window_to_close, check, wait_until  # noqa: E402

import pyatspi  # noqa: E402

TITLE = "Cratewise Client"


def main_frame(program):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        for child in app:
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == TITLE:
                return child
    check(program.poll() is None, "the program ended before its window appeared")
    return None


def main():
    program_path, scratch = sys.argv[1], sys.argv[2]
    # A home of its own, so the run neither reads nor writes the user's settings.
    env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_DATA_HOME=os.path.join(scratch, "data"), XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    log_path = os.path.join(scratch, "program.log")

    def start():
        with open(log_path, "w") as log:
            return subprocess.Popen([program_path], env=env, stdout=log, stderr=log)

    program = start()
    try:
        try:
            frame = wait_until(lambda: main_frame(program), 60, "the main window on the accessibility bus")
        except CheckFailed:
            # Seen once on a loaded machine: the toolkit did not reach the display the session had just
            # checked. That is the test's desktop, not the package: the start is tried once more, and said.
            with open(log_path) as log:
                no_display = "Cannot initialise the window toolkit" in log.read()
            if program.poll() is None or not no_display:
                raise
            print("deb smoke: the program found no display at its first start; starting it again")
            program = start()
            frame = wait_until(lambda: main_frame(program), 60, "the main window on the accessibility bus")
        check(frame.getState().contains(pyatspi.STATE_SHOWING), "the main window is not showing")
        ask_window_to_close(TITLE)
        status = program.wait(timeout=30)
        check(status == 0, "the program ended with status %d" % status)
    except (CheckFailed, subprocess.TimeoutExpired) as failure:
        with open(log_path) as log:
            sys.stderr.write(log.read())
        print("deb smoke: %s" % failure)
        return 1
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    print("deb smoke: window shown and closed, exit status 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
