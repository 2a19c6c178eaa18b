"""How the real window answers while its lists hold many entries: run inside tests/e2e/session.sh by
bench/list_window.sh, which builds the test host.

For each size a folder of that many records is served by the fake service (with a rate limit high enough that
the pacing is not what is measured), the window reads it with Load all, then the Filter narrows and clears it
and a sort orders it. Beside it a sampler asks the window for its name over AT-SPI every 10 ms, as a screen
reader would ask, and notes how long each answer took: the longest answer in each step is what a screen-reader
user feels as the window hanging. Also noted: the window thread's CPU time during the Load all against its
wall time, the time from the Filter's pause to its count and from Escape to the count of all, and the resident
memory with the whole list shown.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import fake_service  # noqa: E402
from desktop import Window, key, pump, wait_until  # noqa: E402

SAMPLER = r"""
import sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
pid, out = int(sys.argv[1]), sys.argv[2]
desktop = Atspi.get_desktop(0)
frame = None
while frame is None:
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
            frame = app.get_child_at_index(0)
    time.sleep(0.05)
with open(out, "w") as log:
    while True:
        start = time.monotonic()
        frame.clear_cache()
        frame.get_name()
        log.write("%.4f %.4f\n" % (start, time.monotonic() - start))
        log.flush()
        time.sleep(0.01)
"""

# The filter pauses this long after the last key before it says the count.
COUNT_PAUSE = 0.8


def thread_cpu_seconds(pid):
    """CPU time of the process's first thread, the window's."""
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def longest_answer(samples_file, start, end):
    worst = 0.0
    with open(samples_file) as samples:
        for line in samples:
            at, took = (float(x) for x in line.split())
            # An answer counts for the step it overlaps.
            if at + took >= start and at <= end:
                worst = max(worst, took)
    return worst


def measure(host, size, workdir):
    fake_service.CRATE_SIZE = size
    service = fake_service.FakeService().start()
    service.rate_limit = 100000
    settings = os.path.join(workdir, "settings-%d" % size)
    data = os.path.join(workdir, "data-%d" % size)
    os.makedirs(os.path.join(settings, "CratewiseClient"))
    os.makedirs(data)
    with open(os.path.join(settings, "CratewiseClient", "settings.json"), "w") as written:
        json.dump({"collection_browse_user": "digger"}, written)
    env = dict(os.environ, LANGUAGE="en", LANG="C.UTF-8", LC_ALL="C.UTF-8", XDG_DATA_HOME=data)
    window = Window([host, "--service", service.base_url, "--settings", settings], env=env)
    samples = os.path.join(workdir, "samples-%d.txt" % size)
    sampler = subprocess.Popen([sys.executable, "-c", SAMPLER, str(window.process.pid), samples])
    figures = {"entries": size}
    try:
        window.wait_focus("search_query_input", timeout=15)
        wait_until(lambda: os.path.exists(samples) and os.path.getsize(samples) > 0, 10, "the sampler")
        figures["idle MiB"] = resident_mib(window.process.pid)

        key("ctrl+3")
        window.wait_focus("collection_user_input")
        key("Return")
        wait_until(lambda: window.status().startswith("Loaded 100 of"), 30, "the first page")
        window.tab_to("collection_items_list")
        key("Menu")
        pump(0.5)
        cpu_before = thread_cpu_seconds(window.process.pid)
        start = time.monotonic()
        key("a")  # Load all
        done = "Loaded %d collection items." % size
        wait_until(lambda: window.status() == done, 3600, done)
        end = time.monotonic()
        figures["load all s"] = end - start
        # Against the wall time of the same Load all at Discogs' limit of 60 requests a minute.
        window_cpu = thread_cpu_seconds(window.process.pid) - cpu_before
        figures["load all window thread s"] = window_cpu
        figures["window thread % of a paced load"] = 100.0 * window_cpu / (size / 100 * 1.0)
        figures["load all longest answer ms"] = 1000 * longest_answer(samples, start, end)
        pump(1.0)
        figures["shown MiB"] = resident_mib(window.process.pid)

        window.tab_to("collection_filter_input", backwards=True)
        subprocess.run(["xdotool", "type", "--delay", "30", "Record 24"], check=True)
        typed = time.monotonic()
        wait_until(lambda: window.status().endswith(" of %d shown." % size), 30, "the count")
        counted = time.monotonic()
        figures["filter pause to count ms"] = 1000 * (counted - typed - COUNT_PAUSE)
        figures["filter longest answer ms"] = 1000 * longest_answer(samples, typed - 1.0, counted)
        start = time.monotonic()
        key("Escape")
        wait_until(lambda: window.status() == "%d of %d shown." % (size, size), 30, "the count of all")
        end = time.monotonic()
        figures["clear pause to count ms"] = 1000 * (end - start - COUNT_PAUSE)
        figures["clear longest answer ms"] = 1000 * longest_answer(samples, start, end)

        window.tab_to("collection_items_list")
        key("Menu")
        pump(0.5)
        key("r")
        pump(0.3)
        profile = None
        if os.environ.get("CRATEWISE_BENCH_PROFILE"):
            profile = subprocess.Popen(["perf", "record", "-g", "-p", str(window.process.pid), "-o",
                                        os.environ["CRATEWISE_BENCH_PROFILE"] + "-%d" % size],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        start = time.monotonic()
        key("y")
        wait_until(lambda: window.status() == "Sorted by year, ascending.", 30, "the sort")
        end = time.monotonic()
        if profile is not None:
            profile.send_signal(2)
            profile.wait()
        figures["sort ms"] = 1000 * (end - start)
        figures["sort longest answer ms"] = 1000 * longest_answer(samples, start, end)
    finally:
        sampler.terminate()
        window.close()
        service.stop()
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("sizes", nargs="*", type=int, default=[10000, 100000])
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        rows = [measure(options.host, size, workdir) for size in options.sizes]
    names = list(rows[0].keys())
    print("| " + " | ".join(names) + " |")
    print("|" + "---|" * len(names))
    for row in rows:
        print("| " + " | ".join("%.1f" % row[name] if isinstance(row[name], float) else str(row[name])
                                for name in names) + " |")


if __name__ == "__main__":
    main()
