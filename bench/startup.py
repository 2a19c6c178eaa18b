"""Start-up time and idle memory of the program next to a bare wx frame (the floor).

Usage (inside tests/e2e/session.sh, with the system Python):
    startup.py --runs N PROGRAM BARE_FRAME
Two times from starting the process: to its first window:activate (the window is shown) and to the focus
arriving in the search input (for the bare frame: its one input), as a screen reader is told of each. Idle
RSS is read two seconds later. Each run starts with an
empty home folder, so the program takes the first-start path (no settings file).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib


def pump_until(predicate, timeout):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        if predicate():
            return True
        time.sleep(0.002)
    return False


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def measure(command, focus_id):
    home = tempfile.mkdtemp(prefix="cratewise-bench-")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "LANGUAGE": "en", "LANG": "C.UTF-8"})
    ready = {}

    def on_activate(event):
        if "shown" in ready:
            return
        try:
            if event.source.get_process_id() != process.pid:
                return
        except Exception:
            return
        ready["shown"] = time.monotonic()

    def on_focus(event):
        if event.detail1 != 1 or "time" in ready:
            return
        try:
            if event.source.get_process_id() != process.pid:
                return
            if event.source.getRoleName() != "text":
                return
            if focus_id and event.source.accessibleId != focus_id:
                return
        except Exception:
            return
        ready["time"] = time.monotonic()

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_activate, "window:activate")
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not pump_until(lambda: "time" in ready, 30):
            raise RuntimeError("%s never put the focus in its input" % command[0])
        pump_until(lambda: False, 2.0)
        return ready.get("shown", ready["time"]) - start, ready["time"] - start, rss_kib(process.pid)
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
        pyatspi.Registry.deregisterEventListener(on_activate, "window:activate")
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("program")
    parser.add_argument("bare_frame")
    options = parser.parse_args()
    subjects = [("bare wx frame (floor)", [os.path.abspath(options.bare_frame)], None),
                ("cratewise", [os.path.abspath(options.program)], "search_query_input")]

    # The first GTK program on a fresh display probes the OpenGL visuals (Mesa, about 50 MB); that is
    # a one-off cost of the display, so it is paid before measuring.
    measure(subjects[0][1], subjects[0][2])

    results = {name: [] for name, _, _ in subjects}
    for _ in range(options.runs):
        for name, command, focus_id in subjects:
            results[name].append(measure(command, focus_id))

    print("%-24s %18s %18s %18s" % ("", "window shown, ms", "input focused, ms", "idle RSS, MiB"))
    medians = {}
    for name, _, _ in subjects:
        medians[name] = [statistics.median(column) for column in zip(*results[name])]
        shown, focused, rss = medians[name]
        print("%-24s %18.0f %18.0f %18.1f" % (name, shown * 1000, focused * 1000, rss / 1024))
    floor, program = medians[subjects[0][0]], medians[subjects[1][0]]
    print("%-24s %18.2f %18.2f %18.2f" % ("ratio", program[0] / floor[0], program[1] / floor[1],
                                          program[2] / floor[2]))
    print("Medians; window shown: the first window:activate of the process; input focused: the focus in the")
    print("search input (for the bare frame: its one input), as a screen reader is told of it.")
    print("%d runs each, after one warm-up run on the display; files in the page cache." % options.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
