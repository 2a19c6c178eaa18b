"""End-to-end tests of the real window, read the way a screen reader reads it.

Usage (inside tests/e2e/session.sh, with the system Python):
    run_e2e.py --host PATH --version VERSION --artifacts FOLDER [--no-orca]
VERSION is the version the host was built as (the update check must find it current).
Prints one line per test and a closing line "N passed, N failed"; exits non-zero when a test failed. A
skipped test counts as failed unless CRATEWISE_ALLOW_SKIPS=1 (for a local run only; CI never sets it).
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import (CheckFailed, Orca, Skipped, Window, ask_window_to_close, check, control_id, key,  # noqa: E402
                     pump, screenshot, type_text, wait_until)
import fake_service  # noqa: E402
from fake_service import FakeService  # noqa: E402

PAGES = ["Search", "Details", "Collection", "Wantlist", "Settings"]

# The role a screen reader is told for each kind of control in the shared table of tab stops.
ROLES = {"input": "text", "password": "password text", "text_box": "text", "drop_down": "combo box",
         "button": "push button", "list": "table"}


TOKEN_HELP_LINUX = ("The token is stored encrypted with a key kept in your desktop keyring or, where no keyring "
                    "answers, in a key file that only your user account can read. For private collection or "
                    "wantlist access the token must belong to the owner.")


def load_tab_stops():
    """Every tab stop of each page in Tab order, from tests/data/tab_stops.tsv (which the app tests and the
    Windows probe read too): control id, role, and the English name and description once the window is
    ready. Returns (stops by page, descriptions by control)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "tab_stops.tsv")
    stops = {page: [] for page in PAGES}
    descriptions = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            page, identifier, kind, name, description = (line.split("\t") + [""] * 5)[:5]
            stops[page].append((identifier, ROLES[kind], name))
            if description == "{token help}":
                # The help names the protection of the platform: on Linux the keyring and the key file.
                description = TOKEN_HELP_LINUX
            if description:
                descriptions[identifier] = description
    return stops, descriptions


TAB_STOPS, DESCRIPTIONS = load_tab_stops()

# Named by what they show, not by a label of their own.
NAMED_BY_CONTENT = {"details_text_box", "shortcut_input"}

READ_ONLY_BOXES = {"selection_summary_box", "details_text_box", "raw_json_box", "collection_stats_box",
                   "collection_editor_box", "wantlist_editor_box", "update_status_box", "submissions_box"}


class Run:
    def __init__(self, host, version, artifacts):
        self.host = host
        self.artifacts = artifacts
        self.workdir = tempfile.mkdtemp(prefix="cratewise-e2e-")
        self.service = FakeService(current_version=version).start()
        self.passed = 0
        self.failed = 0

    def close(self):
        self.service.stop()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def start_window(self, name, settings_members=None, ready="Ready.", settings_text=None, again=False,
                     service_url=None, hanging_host=None):
        """`settings_members`: a settings file to start from (members of its object), or `settings_text`: its
        bytes as given; `ready`: the status text that says the window is ready, in the language of those
        settings (a text or a predicate); `again`: a restart on the folders an earlier window of `name` left;
        `service_url`: another address of the service; `hanging_host`: a name whose lookup never ends."""
        settings = os.path.join(self.workdir, name, "settings")
        data = os.path.join(self.workdir, name, "data")
        tools = os.path.join(self.workdir, name, "bin")
        os.makedirs(settings, exist_ok=again)
        os.makedirs(data, exist_ok=again)
        os.makedirs(tools, exist_ok=again)
        settings_file = os.path.join(settings, "CratewiseClient", "settings.json")
        if settings_members is not None:
            os.makedirs(os.path.dirname(settings_file))
            with open(settings_file, "w", encoding="utf-8") as written:
                json.dump(settings_members, written)
        elif settings_text is not None:
            os.makedirs(os.path.dirname(settings_file))
            with open(settings_file, "wb") as written:
                written.write(settings_text)
        # The browser: a stand-in that notes each address it is given.
        opened_file = os.path.join(self.workdir, name, "opened.txt")
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % opened_file)
        os.chmod(opener, 0o755)
        env = dict(os.environ)
        # English texts whatever the machine's locale; the token key file stays in the test folder.
        env.update({"LANGUAGE": "en", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "XDG_DATA_HOME": data,
                    "PATH": tools + os.pathsep + env.get("PATH", "")})
        for proxy in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
            env.pop(proxy, None)
        if hanging_host:
            env["CRATEWISE_E2E_HANGING_HOST"] = hanging_host
        window = Window([self.host, "--service", service_url or self.service.base_url, "--settings", settings],
                        env=env)
        window.settings_file = settings_file
        window.opened_file = opened_file
        # Ready: the texts are applied and the focus is in the search input.
        window.wait_focus("search_query_input", timeout=15)
        if callable(ready):
            wait_until(lambda: ready(window.status()), 10, "the start status (it reads %r)" % window.status())
        else:
            window.wait_status(ready)
        return window

    def test(self, name, body, *args):
        # --only NAME runs just the checks whose names hold NAME (a developer's quick loop).
        if self.only and self.only not in name:
            return
        started = time.monotonic()
        try:
            body(*args)
        except Skipped as reason:
            # A skipped test is a test that did not pass: only a local run may allow it.
            if os.environ.get("CRATEWISE_ALLOW_SKIPS") == "1":
                print("SKIP %s: %s" % (name, reason), flush=True)
            else:
                self.failed += 1
                print("FAIL %s: skipped (%s); CRATEWISE_ALLOW_SKIPS=1 allows that locally" % (name, reason),
                      flush=True)
            return False
        except CheckFailed as failure:
            self.failed += 1
            print("FAIL %s (%.1f s): %s" % (name, time.monotonic() - started, failure), flush=True)
            return False
        except Exception:
            self.failed += 1
            print("FAIL %s: %s" % (name, traceback.format_exc().strip()), flush=True)
            return False
        self.passed += 1
        print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        return True


def go_to_page(window, caption):
    """Moves between pages with Control+Page Down / Page Up from the tab strip (a text box would take
    those keys for itself). `caption` is the English one; a window in another language reads its own."""
    captions = getattr(window, "page_captions", PAGES)
    caption = captions[PAGES.index(caption)]
    if window.page() == caption:
        return
    window.tab_to("tabs")
    target = captions.index(caption)
    for _ in range(len(captions)):
        current = window.page()
        if current == caption:
            return
        key("ctrl+Next" if captions.index(current) < target else "ctrl+Prior")
        wait_until(lambda: window.page() != current, 3, "the page after %s" % current)
    check(window.page() == caption, "page %s is not shown (%s is)" % (caption, window.page()))


# The accessible tree.

def check_accessible_tree(window):
    problems = []
    for page, stops in TAB_STOPS.items():
        for identifier, role, name in stops:
            if identifier not in window.controls:
                problems.append("%s: missing" % identifier)
                continue
            actual_role = window.role(identifier)
            actual_name = window.name(identifier)
            if actual_role != role:
                problems.append("%s: role %r, expected %r" % (identifier, actual_role, role))
            if actual_name != name:
                problems.append("%s: name %r, expected %r" % (identifier, actual_name, name))
            if role != "combo box" and not window.is_focusable(identifier):
                problems.append("%s: not focusable" % identifier)
            if identifier in READ_ONLY_BOXES and window.is_editable(identifier):
                problems.append("%s: editable, expected read only" % identifier)
    for editable in ("field_value_box", "wantlist_notes_box"):
        if not window.is_editable(editable):
            problems.append("%s: read only, expected editable" % editable)
    for identifier, description in DESCRIPTIONS.items():
        actual = window.description(identifier)
        if actual != description:
            problems.append("%s: description %r, expected %r" % (identifier, actual, description))
    check(window.role("status_label") == "notification",
          "status_label has role %r, expected notification" % window.role("status_label"))
    check(not window.is_focusable("status_label"), "status_label is focusable")
    check(not problems, "; ".join(problems))


def check_status_bar(window):
    """The status text is in the window's status bar, where a screen reader's "read status bar" finds it."""
    check(window.role("status_bar") == "status bar", "status_bar has role %r" % window.role("status_bar"))
    bar = window.get("status_bar")
    bar.clear_cache()
    inside = [control_id(child) for child in bar if child is not None]
    check("status_label" in inside, "the status text is not inside the status bar (%r)" % inside)
    check(window.status() == "Ready.", "the status bar reads %r" % window.status())
    frame = window.get("main_window")
    top = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    own = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(own.y + own.height <= top.y + top.height and own.y + own.height >= top.y + top.height - 4,
          "the status bar is not at the bottom of the window (%r in %r)" % (own, top))


def check_page_captions(window):
    tabs = window.get("tabs")
    captions = [child.name for child in tabs if child is not None and child.getRoleName() == "page tab"]
    check(captions == PAGES, "page captions %r" % captions)
    check(window.name("main_window") == "Cratewise Client", "window title %r" % window.name("main_window"))


# Tab order.

def check_tab_order(window, page, artifacts):
    go_to_page(window, page)
    window.tab_to("tabs")
    screenshot(os.path.join(artifacts, "page-%d-%s.png" % (PAGES.index(page), page.lower())))
    expected = [identifier for identifier, _, _ in TAB_STOPS[page]]
    start = len(window.focus_log)
    for _ in range(len(expected) + 1):
        window.press_and_wait_focus("Tab")
    forward = window.focus_log[start:]
    check(forward == expected + ["tabs"], "Tab visits %r, expected %r" % (forward, expected + ["tabs"]))
    start = len(window.focus_log)
    for _ in range(len(expected)):
        window.press_and_wait_focus("shift+Tab")
    backward = window.focus_log[start:]
    check(backward == list(reversed(expected)),
          "Shift+Tab visits %r, expected %r" % (backward, list(reversed(expected))))


# Keys a keyboard user expects.

# Control with a digit: the page and its first control.
PAGE_KEYS = [("ctrl+3", "Collection", "collection_user_input"), ("ctrl+5", "Settings", "token_input"),
             ("ctrl+2", "Details", "refresh_stats_button"), ("ctrl+4", "Wantlist", "wantlist_user_input"),
             ("ctrl+1", "Search", "search_query_input")]


def page_keys(window):
    go_to_page(window, "Search")
    window.tab_to("results_list")
    for gesture, page, first in PAGE_KEYS:
        key(gesture)
        wait_until(lambda: window.page() == page, 3, "%s to show the %s page (%s shows)" % (gesture, page, window.page()))
        window.wait_focus(first)
    pump(0.3)
    check(window.text("search_query_input") == "", "a page key was typed: %r" % window.text("search_query_input"))


def access_keys(window):
    """Alt with a label's letter moves to its control, with a button's letter presses it; only the page shown
    counts."""
    go_to_page(window, "Search")
    window.tab_to("search_button")
    for gesture, target in (("alt+r", "results_list"), ("alt+d", "search_query_input"), ("alt+p", "link_input"),
                            ("alt+m", "search_mode_combo")):
        key(gesture)
        window.wait_focus(target)
    key("alt+c")
    window.wait_status("No link is available for the current selection.")
    window.tab_to("search_query_input")
    key("alt+f")  # Folder, on the Collection page
    pump(0.4)
    check(window.page() == "Search" and window.focused() == "search_query_input",
          "Alt+F on the Search page went to %s on %s" % (window.focused(), window.page()))
    go_to_page(window, "Collection")
    key("alt+f")
    window.wait_focus("folder_combo")
    go_to_page(window, "Search")


def edit_menu_in_text_field(window):
    """The Applications key and Shift+F10 in a text field open its own edit menu (Cut, Copy, Paste)."""
    go_to_page(window, "Search")
    window.tab_to("search_query_input")
    for gesture in ("Menu", "shift+F10"):
        key(gesture)
        items = wait_until(lambda: _visible_menu_items(window), 5, "an edit menu after %s" % gesture)
        names = " ".join(name for name, _ in items)
        check("Paste" in names and "Copy" in names, "%s opened the menu %r" % (gesture, names))
        key("Escape")
        pump(0.3)
        window.wait_focus("search_query_input")


def _showing_menu_extents(window):
    window.app.clear_cache()
    for top in window.app:
        if top is None or not top.getState().contains(pyatspi.STATE_SHOWING):
            continue
        for node in [top] + [child for child in top if child is not None]:
            if node.getRoleName() in ("menu", "popup menu") and node.getState().contains(pyatspi.STATE_SHOWING):
                return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return None


def context_menu_at_the_selected_item(window):
    """A context menu opened from the keyboard opens beside the selected item, not at the mouse pointer."""
    go_to_page(window, "Search")
    window.tab_to("results_list")
    key("End")
    rows = window.rows("results_list")
    wait_until(lambda: window.selected_rows("results_list") == rows[-1:], 3, "the last result selected")
    # The pointer goes far from the list, but stays over the window: without a window manager the keys go to
    # the window under the pointer.
    frame = window.get("main_window").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(frame.x + frame.width - 30), str(frame.y + 30)], check=True)
    table = window.get("results_list")
    table.clear_cache()
    selected = table.querySelection().getSelectedChild(0)
    row = selected.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    key("Menu")
    try:
        menu = wait_until(lambda: _showing_menu_extents(window), 5, "the results menu")
    finally:
        key("Escape")
        pump(0.3)
    check(row.x - 8 <= menu.x <= row.x + row.width and row.y <= menu.y <= row.y + row.height + 24,
          "the menu opened at %d,%d, the selected item is at %d,%d %dx%d" %
          (menu.x, menu.y, row.x, row.y, row.width, row.height))


def repeat_last_status(run):
    """The bindable action Repeat last status shows (and so announces) the status once more."""
    window = run.start_window("repeat", {"keyboard_shortcuts": {"repeat-last-status": "F3"}})
    try:
        before = window.status_shown.count("Ready.")
        key("F3")
        wait_until(lambda: window.status_shown.count("Ready.") > before, 5,
                   "the status shown again (%r)" % window.status_shown[-3:])
        check(window.status() == "Ready.", "the status bar reads %r" % window.status())
        check(window.focused() == "search_query_input", "F3 moved the focus to %r" % window.focused())
    finally:
        window.close()


# The layout: every control of every page on screen, its text within its bounds, in every language.

PAGE_IDS = ["search_tab", "details_tab", "collection_tab", "wantlist_tab", "settings_tab"]
LANGUAGE_CODES = ["en", "pl", "de", "fr", "es", "it"]


def _screen_size():
    width, height = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                                   check=True).stdout.split()
    return int(width), int(height)


class _Bounds:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height


def _extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def _point_into(frame):
    """Without a window manager the keys go to the window under the mouse pointer."""
    subprocess.run(["xdotool", "mousemove", str(frame.x + frame.width // 2), str(frame.y + frame.height // 2)],
                   check=True)
    pump(0.2)


def _inside(inner, outer, slack=1):
    return (inner.x >= outer.x - slack and inner.y >= outer.y - slack and
            inner.x + inner.width <= outer.x + outer.width + slack and
            inner.y + inner.height <= outer.y + outer.height + slack)


def _page_controls(window, page):
    """The controls of a page that show, by id."""
    found = {}

    def walk(node, depth):
        if node is None or depth > 12:
            return
        identifier = node.accessibleId
        if identifier and identifier != PAGE_IDS[page] and node.getState().contains(pyatspi.STATE_SHOWING):
            found[identifier] = node
        for child in node:
            walk(child, depth + 1)

    root = window.get(PAGE_IDS[page])
    root.clear_cache()
    walk(root, 0)
    return found


def _text_outside(accessible):
    """The first character of the text that lies outside the object's bounds, or None."""
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    own = _extents(accessible)
    for offset in range(text.characterCount):
        x, y, width, height = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        if width <= 0 or height <= 0:
            continue  # a line break
        if not (own.x - 1 <= x and x + width <= own.x + own.width + 1 and own.y - 1 <= y and
                y + height <= own.y + own.height + 1):
            return text.getText(offset, offset + 1)
    return None


def _check_page_fits(window, page, screen, problems):
    frame = _extents(window.get("main_window"))
    for identifier, accessible in sorted(_page_controls(window, page).items()):
        bounds = _extents(accessible)
        if bounds.width <= 0 or bounds.height <= 0:
            continue
        if not _inside(bounds, screen) or not _inside(bounds, frame):
            problems.append("%s at %d,%d %dx%d is off the screen or the window" %
                            (identifier, bounds.x, bounds.y, bounds.width, bounds.height))
        elif accessible.getRoleName() in ("label", "push button"):
            cut = _text_outside(accessible)
            if cut is not None:
                problems.append("%s: the text is cut at %r" % (identifier, cut))


def _choose_language(window, index):
    key("ctrl+5")
    window.wait_focus("token_input")
    window.tab_to("language_combo")
    for _ in range(len(LANGUAGE_CODES)):
        key("Up")
    for _ in range(index):
        key("Down")
    window.tab_to("save_settings_button")
    before = window.status()
    key("space")
    wait_until(lambda: window.status() != before or index == 0, 10, "the settings saved")
    pump(0.5)


def layout_fits_the_screen(run):
    """At this screen size every control of every page is on screen and shows its whole text, in all six
    languages; each page is pictured in build/artifacts."""
    window = run.start_window("layout")
    try:
        _point_into(_extents(window.get("main_window")))
        width, height = _screen_size()
        screen = _Bounds(0, 0, width, height)
        problems = []
        for index, code in enumerate(LANGUAGE_CODES):
            _choose_language(window, index)
            for page in range(len(PAGE_IDS)):
                key("ctrl+%d" % (page + 1))
                wait_until(lambda: window.page() and window.focused() in _page_controls(window, page), 5,
                           "page %d shown" % (page + 1))
                pump(0.4)
                screenshot(os.path.join(run.artifacts, "layout-%dx%d-%s-%d-%s.png" %
                                        (width, height, code, page, PAGES[page].lower())))
                before = len(problems)
                _check_page_fits(window, page, screen, problems)
                for i in range(before, len(problems)):
                    problems[i] = "%s %s: %s" % (code, PAGES[page], problems[i])
        check(not problems, "; ".join(problems[:12]) + (" (and %d more)" % (len(problems) - 12)
                                                        if len(problems) > 12 else ""))
    finally:
        window.close()


def every_control_reachable_in_a_small_window(run):
    """In a window made small (1024x700) the pages scroll: every tab stop is brought into view when it takes
    the focus."""
    window = run.start_window("small")
    try:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Cratewise Client$"],
                               capture_output=True, text=True).stdout.split()
        check(found, "no window to resize")
        subprocess.run(["xdotool", "windowsize", "--sync", found[0], "1024", "700"], check=False)
        pump(1.0)
        frame = _extents(window.get("main_window"))
        _point_into(frame)
        check(frame.width <= 1030 and frame.height <= 706, "the window stays %dx%d" % (frame.width, frame.height))
        problems = []
        for page, caption in enumerate(PAGES):
            key("ctrl+%d" % (page + 1))
            for identifier, _, _ in TAB_STOPS[caption]:
                window.tab_to(identifier)
                pump(0.2)
                bounds = _extents(window.get(identifier))
                if not _inside(bounds, frame):
                    problems.append("%s at %d,%d %dx%d is outside the window at %d,%d %dx%d" %
                                    (identifier, bounds.x, bounds.y, bounds.width, bounds.height, frame.x,
                                     frame.y, frame.width, frame.height))
        check(not problems, "; ".join(problems))
    finally:
        window.close()


# The keyboard-only flow.

def search_from_keyboard(window, service):
    go_to_page(window, "Search")
    window.tab_to("search_query_input")
    type_text("quiet harbour")
    key("Tab")
    window.wait_focus("search_mode_combo")
    key("Tab")
    window.wait_focus("search_button")
    before = len(service.searches())
    key("Return")
    window.wait_status("Loaded 2 results.")
    # The event that shows it may come in just after the text was read.
    wait_until(lambda: "Loaded 2 results." in window.status_shown, 5,
               "the status line shown again with the result count (%r)" % window.status_shown[-3:])
    searches = [search.get("q") for search in service.searches()[before:]]
    check(searches == [["quiet harbour"]], "the service saw the searches %r" % searches)
    rows = window.rows("results_list")
    check(len(rows) == 2 and rows[0].startswith("Release. Gyp Heldbyg - Quiet Harbour"),
          "results read %r" % rows)
    check(window.selected_rows("results_list") == rows[:1], "first result not selected")
    summary = window.text("selection_summary_box")
    check("Gyp Heldbyg - Quiet Harbour" in summary and "Catalog number: NB 012" in summary,
          "selection summary reads %r" % summary)


def open_details_from_keyboard(window, service):
    window.tab_to("results_list")
    key("Down")
    wait_until(lambda: window.selected_rows("results_list")[:1] == window.rows("results_list")[1:2], 3,
               "the second result selected")
    key("Up")
    wait_until(lambda: window.selected_rows("results_list")[:1] == window.rows("results_list")[:1], 3,
               "the first result selected")
    before = len(service.requests)
    key("Return")
    wait_until(lambda: window.page() == "Details", 10, "the Details page")
    window.wait_status("Loaded.")
    made = [(r["method"], r["path"]) for r in service.requests[before:]]
    check(made == [("GET", "/releases/1001")], "Enter on the result requested %r" % made)
    details = wait_until(lambda: window.text("details_text_box"), 5, "the details text")
    for expected in ("Release ID: 1001", "Country: Norway", "A1 Low Tide", "A2 Harbour Lights"):
        check(expected in details, "details text lacks %r: %r" % (expected, details[:400]))
    check("Quiet Harbour" in window.name("details_title_label"),
          "details title reads %r" % window.name("details_title_label"))
    raw = window.text("raw_json_box")
    check('"title": "Quiet Harbour"' in raw, "raw JSON reads %r" % raw[:200])
    # Keyboard users reach the text: Tab from the buttons lands in it and it is named.
    window.tab_to("details_text_box")
    check(window.name("details_text_box").strip(), "the details text box has no name")


def open_results_menu_from_keyboard(window):
    go_to_page(window, "Search")
    window.tab_to("results_list")
    key("Menu")
    items = wait_until(lambda: _visible_menu_items(window), 5, "the results menu")
    names = [name for name, _ in items]
    check(names == ["Open Details", "Add To Collection", "Add To Wantlist", "Copy Link", "Open In Browser",
                    "Load more"], "menu items %r" % names)
    check(all(enabled for name, enabled in items if name != "Load more"),
          "a release result leaves a menu item disabled: %r" % items)
    check(not dict(items)["Load more"], "Load more is offered for results that fit on one page: %r" % items)
    key("Escape")
    wait_until(lambda: not _visible_menu_items(window), 5, "the menu to close")
    window.wait_focus("results_list")


def _menu_items(window):
    """The items of the menu that is showing: name, whether enabled, whether the keyboard is on it."""
    found = []

    def walk(node, depth):
        if node is None or depth > 6:
            return
        role = node.getRoleName()
        state = node.getState()
        if role in ("menu item", "check menu item") and state.contains(pyatspi.STATE_SHOWING):
            found.append((node.name, state.contains(pyatspi.STATE_ENABLED),
                          state.contains(pyatspi.STATE_SELECTED) or state.contains(pyatspi.STATE_FOCUSED)))
        for child in node:
            walk(child, depth + 1)

    window.app.clear_cache()
    for top in window.app:
        if top is not None and top.getRoleName() in ("window", "menu", "popup menu"):
            walk(top, 0)
    return found


def _visible_menu_items(window):
    return [(name, enabled) for name, enabled, _ in _menu_items(window)]


def _move_in_menu_to(window, name):
    """Down through the open menu until the keyboard is on the item `name`."""
    def on_item():
        return [item for item, _, selected in _menu_items(window) if selected]

    for _ in range(12):
        current = on_item()
        if name in current:
            return
        key("Down")
        wait_until(lambda: on_item() != current, 2, "Down to move in the menu from %r" % current)
    check(False, "Down never reached %r in the menu %r" % (name, _menu_items(window)))


# A search with 120 hits, which the service gives in pages of 50.
TIDES_MORE = "Loaded %d of 120 results. More: Load more in the context menu."


def _list_has_focus(window, identifier):
    accessible = window.get(identifier)
    accessible.clear_cache()
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def load_more_from_keyboard(run):
    """Every hit of a long search is reached by keyboard: Load more in the results menu appends the next
    page, keeps the selection and the focus, and says how many of how many are loaded."""
    window = run.start_window("paging")
    try:
        type_text("tide pools")
        key("Return")
        window.wait_status(TIDES_MORE % 50)
        first_rows = window.rows("results_list")
        check(len(first_rows) == 50 and first_rows[0].startswith("Release. Gyp Heldbyg - Tide Pool 1"),
              "first page reads %d rows: %r" % (len(first_rows), first_rows[:2]))
        window.tab_to("results_list")
        key("Down", "Down")
        wait_until(lambda: window.selected_rows("results_list") == first_rows[2:3], 3, "the third hit selected")
        for loaded in (100, 120):
            key("Menu")
            items = wait_until(lambda: _visible_menu_items(window), 5, "the results menu")
            check(dict(items).get("Load more"), "Load more is not offered with more hits to load: %r" % items)
            _move_in_menu_to(window, "Load more")
            key("Return")
            window.wait_status(TIDES_MORE % loaded if loaded < 120 else "Loaded 120 results.")
            rows = window.rows("results_list")
            check(len(rows) == loaded and rows[:50] == first_rows and rows[-1].startswith(
                "Release. Gyp Heldbyg - Tide Pool %d" % loaded), "%d rows after Load more: %r" %
                (len(rows), rows[-2:]))
            check(window.selected_rows("results_list") == first_rows[2:3],
                  "the selection moved to %r" % window.selected_rows("results_list"))
            wait_until(lambda: _list_has_focus(window, "results_list"), 3, "the focus back in the results")
        pages = [search.get("page") for search in run.service.searches() if search.get("q") == ["tide pools"]]
        check(pages == [None, ["2"], ["3"]], "the service was asked for pages %r" % pages)
        # The keyboard's place in the list is kept too: Down goes on from the selected hit.
        key("Down")
        wait_until(lambda: window.selected_rows("results_list") == first_rows[3:4], 3,
                   "Down to select the fourth hit (%r)" % window.selected_rows("results_list"))
        key("Menu")
        items = wait_until(lambda: _visible_menu_items(window), 5, "the results menu")
        check(not dict(items)["Load more"], "Load more is offered after the last page: %r" % items)
        key("Escape")
    finally:
        window.close()


def _to_load_all_of_the_folder(window):
    """Shows the first page of digger's 250-record folder and moves to Load all in the list's menu."""
    go_to_page(window, "Collection")
    window.tab_to("collection_user_input")
    key("Return")
    wait_until(lambda: window.status().startswith("Loaded 100 of 250 collection"), 10,
               "the first page loaded (the status reads %r)" % window.status())
    window.tab_to("collection_items_list")
    key("Menu")
    wait_until(lambda: _visible_menu_items(window), 5, "the collection menu")
    _move_in_menu_to(window, "Load all")


def whole_collection_filtered(run):
    """A 250-record folder: Load all reads it whole, the Filter input narrows it as one types and the count is
    said; after a restart a refresh of the unchanged folder costs at most one page request."""
    releases = "/users/digger/collection/folders/0/releases"
    window = run.start_window("catalogue", {"collection_browse_user": "digger"})
    try:
        _to_load_all_of_the_folder(window)
        key("Return")
        window.wait_status("Loaded 250 collection items.", timeout=30)
        rows = window.rows("collection_items_list")
        check(len(rows) == 250, "%d rows after Load all" % len(rows))

        window.tab_to("collection_filter_input", backwards=True)
        type_text("Record 24")
        window.wait_status("10 of 250 shown.")
        # The event that shows the text may come just after its name changed, on a busy machine.
        wait_until(lambda: "10 of 250 shown." in window.status_shown, 5, "the count shown")
        pump(0.5)
        rows = window.rows("collection_items_list")
        check(len(rows) == 10 and all("Record 24" in row for row in rows), "filtered rows %r" % rows)
        check(window.status_shown.count("10 of 250 shown.") == 1,
              "the count said %d times" % window.status_shown.count("10 of 250 shown."))
        # Escape in the Filter clears it first: the whole folder shows again.
        key("Escape")
        window.wait_status("250 of 250 shown.")
        check(len(window.rows("collection_items_list")) == 250,
              "%d rows after Escape in the Filter" % len(window.rows("collection_items_list")))
    finally:
        window.close()

    # Between the two runs a record's rating is changed on the web site: the refresh shows the copy, and the
    # check in the background that follows it finds the change and puts it in its line.
    fake_service.CRATE_RATINGS[5] = 4
    window = run.start_window("catalogue", again=True)
    try:
        before = run.service.count_newest_first(releases)
        go_to_page(window, "Collection")
        window.tab_to("collection_user_input")
        key("Return")
        window.wait_status("Loaded 250 collection items.")
        asked = run.service.count_newest_first(releases) - before
        check(asked <= 1, "the refresh asked for %d pages" % asked)
        check(len(window.rows("collection_items_list")) == 250, "the folder is not shown whole after the restart")
        said = wait_until(lambda: [text for text in window.status_shown
                                   if text.startswith("1 entry changed since your copy of ")], 60,
                          "the background check to say the change (the status reads %r)" % window.status())
        check(len(said) == 1, "the change was said %d times" % len(said))
        row = next((row for row in window.rows("collection_items_list") if "Record 005" in row), "")
        check("Rating 4." in row, "the changed rating is not in its line: %r" % row)
    finally:
        fake_service.CRATE_RATINGS.clear()
        window.close()


def bind_and_use_shortcut(window, service):
    go_to_page(window, "Settings")
    window.tab_to("shortcuts_list")
    # Row 1 is the search action; GTK selects it when the list takes the focus.
    key("Home")
    wait_until(lambda: window.name("shortcut_action_label") == "Search current query", 5,
               "the search action shown (label reads %r)" % window.name("shortcut_action_label"))
    key("Tab")
    window.wait_focus("shortcut_input")
    check(window.name("shortcut_input") == "Search current query",
          "the shortcut input is named %r" % window.name("shortcut_input"))
    type_text("F5")
    window.tab_to("save_settings_button")
    key("space")
    window.wait_status("Settings saved.")
    with open(window.settings_file, encoding="utf-8") as settings_file:
        stored = json.load(settings_file)
    check(stored.get("keyboard_shortcuts", {}).get("search") == "F5",
          "stored shortcuts %r" % stored.get("keyboard_shortcuts"))

    go_to_page(window, "Search")
    window.tab_to("search_query_input")
    key("ctrl+a")
    type_text("lighthouse")
    before = len(service.searches())
    key("F5")
    window.wait_status("Loaded 1 result.")
    searches = [search.get("q") for search in service.searches()[before:]]
    check(searches == [["lighthouse"]], "F5 made the searches %r" % searches)
    check(window.focused() == "search_query_input", "F5 moved the focus to %r" % window.focused())
    check(window.text("search_query_input") == "lighthouse", "F5 changed the query text")


def retype(text):
    key("ctrl+a")
    type_text(text)


def enter_in_inputs(window, service):
    """Enter in a single-line input runs the handler of the button beside it, once."""
    cases = [
        ("Settings", "token_input", "tok", "/oauth/identity", "Signed in as me."),
        ("Search", "search_query_input", "quiet", "/database/search", "Loaded 2 results."),
        ("Collection", "collection_user_input", "me", "/users/me/collection/folders",
         "Loaded 1 collection item."),
        ("Wantlist", "wantlist_user_input", "me", "/users/me/wants", "Loaded 1 wantlist item."),
        ("Search", "link_input", "https://www.discogs.com/release/1001", "/releases/1001", "Loaded."),
    ]
    def check_once(identifier, path, before):
        made = service.count(path) - before
        check(made == 1, "Enter in %s made %d requests of %s" % (identifier, made, path))

    # Whether Enter ran its button once is judged after the window has handled the next case's keys.
    pending = None
    for page, identifier, text, path, outcome in cases:
        go_to_page(window, page)
        window.tab_to(identifier)
        retype(text)
        wait_until(lambda: window.text(identifier) == text or identifier == "token_input", 5,
                   "%r typed into %s" % (text, identifier))
        if pending:
            check_once(*pending)
        before = service.count(path)
        key("Return")
        wait_until(lambda: service.count(path) > before, 10, "Enter in %s to reach %s" % (identifier, path))
        window.wait_status(outcome)
        pending = (identifier, path, before)
    # The link opened the release: the key that did it went no further than the link input.
    window.wait_focus("details_text_box")
    check_once(*pending)
    check(window.name("details_text_box") == "Release: Quiet Harbour",
          "the details text is named %r" % window.name("details_text_box"))


def _texts_in(node, depth=0):
    """The names of the labels inside an object: what a message box says."""
    if node is None or depth > 8:
        return []
    found = [node.name] if node.getRoleName() == "label" and node.name else []
    for child in node:
        found.extend(_texts_in(child, depth + 1))
    return found


def _message_boxes(window):
    window.app.clear_cache()
    return [top for top in window.app
            if top is not None and top.getRoleName() in ("alert", "dialog") and
            top.getState().contains(pyatspi.STATE_SHOWING)]


def update_check_from_enter(window, service):
    go_to_page(window, "Settings")
    window.tab_to("update_manifest_input")
    manifest = service.base_url + "cratewise/latest.json"
    retype(manifest)
    wait_until(lambda: window.text("update_manifest_input") == manifest, 5, "the manifest address typed")
    before = service.count("/cratewise/latest.json")
    key("Return")
    boxes = wait_until(lambda: _message_boxes(window), 10, "the update message box")
    # Named by its title, not by its icon; it says what the check found: the version built is the latest.
    check(boxes[0].name == "Update check", "the message box is named %r" % boxes[0].name)
    said = _texts_in(boxes[0])
    check("You already have the latest version." in said, "the message box reads %r" % said)
    key("Return")
    wait_until(lambda: not _message_boxes(window), 5, "the message box to close")
    window.wait_focus("update_manifest_input")
    check(window.status() == "You already have the latest version.", "the status reads %r" % window.status())
    check(service.count("/cratewise/latest.json") == before + 1,
          "Enter made %d manifest requests" % (service.count("/cratewise/latest.json") - before))


def enter_opens_list_items(window, service):
    """Enter on an item of each list opens it with one request; the focus lands on the named details text,
    and the key goes no further (it once pressed a button of the Details page as well)."""

    def open_with_enter(page, identifier, path, name, rows_down=0):
        go_to_page(window, page)
        window.tab_to(identifier)
        rows = window.rows(identifier)
        for _ in range(rows_down):
            key("Down")
        wait_until(lambda: window.selected_rows(identifier)[:1] == rows[rows_down:rows_down + 1], 3,
                   "row %d of %s selected" % (rows_down + 1, identifier))
        before = len(service.requests)
        key("Return")
        window.wait_focus("details_text_box", timeout=10)
        window.wait_status("Loaded.")
        made = [(r["method"], r["path"]) for r in service.requests[before:]]
        check(made[:1] == [("GET", path)], "Enter on %s requested %r" % (identifier, made))
        if path.startswith("/releases/"):
            check(len(made) == 1, "Enter on %s made the requests %r" % (identifier, made))
        check(window.page() == "Details", "Enter on %s shows the %s page" % (identifier, window.page()))
        check(window.focused() == "details_text_box", "the focus went on to %r" % window.focused())
        check(window.name("details_text_box") == name,
              "after Enter on %s the details text is named %r" % (identifier, window.name("details_text_box")))

    go_to_page(window, "Search")
    window.tab_to("search_query_input")
    retype("quiet")
    key("Return")
    window.wait_status("Loaded 2 results.")
    open_with_enter("Search", "results_list", "/releases/1001", "Release: Quiet Harbour")
    open_with_enter("Search", "results_list", "/masters/2002", "Master release: Quiet Harbour", rows_down=1)
    open_with_enter("Details", "related_list", "/releases/1001", "Release: Quiet Harbour")
    open_with_enter("Collection", "collection_items_list", "/releases/3003", "Release: Northern Lights")
    open_with_enter("Wantlist", "wantlist_items_list", "/releases/4004", "Release: Fjord Echoes")


def switch_language_from_keyboard(window, artifacts):
    go_to_page(window, "Settings")
    window.tab_to("language_combo")
    key("Down")  # English -> Polish
    window.tab_to("save_settings_button")
    key("space")
    window.wait_status("Zapisano ustawienia.")
    wait_until(lambda: window.name("search_query_input") == "Szukaj w Discogs", 5, "the Polish names")
    screenshot(os.path.join(artifacts, "page-4-settings-polish.png"))
    # Every control is named after its label again, in the new language.
    check(window.name("save_settings_button") == "Zapisz ustawienia",
          "save button reads %r" % window.name("save_settings_button"))
    check(window.name("search_query_input") == "Szukaj w Discogs",
          "search input reads %r" % window.name("search_query_input"))
    check(window.name("shortcuts_list") == "Skróty klawiszowe",
          "the shortcut list is named %r" % window.name("shortcuts_list"))
    check(window.description("shortcuts_list").startswith("Wpisz skróty"),
          "the shortcut list is described %r" % window.description("shortcuts_list"))
    check(window.name("details_text_box") == "Release: Fjord Echoes",
          "the details text is named %r" % window.name("details_text_box"))
    for page, stops in TAB_STOPS.items():
        for identifier, role, english in stops:
            if role == "push button" or identifier in NAMED_BY_CONTENT:
                continue
            name = window.name(identifier)
            relations = window.get(identifier).getRelationSet()
            labels = [relation.getTarget(0).name for relation in relations
                      if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            check(labels and name == labels[0],
                  "%s is named %r but its label reads %r" % (identifier, name, labels))


# Read in the user's language and without markup.

GERMAN_SETTINGS = {"language_code": "de", "keyboard_shortcuts": {"open-in-browser": "Strg+B"}}
GERMAN_PAGES = ["Suche", "Details", "Sammlung", "Wunschliste", "Einstellungen"]


def open_link(window, link, shown):
    """Opens a pasted link; the details text once it holds `shown`."""
    go_to_page(window, "Search")
    window.tab_to("link_input")
    retype(link)
    key("Return")
    window.wait_focus("details_text_box", timeout=10)
    return wait_until(lambda: shown in window.text("details_text_box") and window.text("details_text_box"), 10,
                      "the details text with %r" % shown)


def german_release_details(window):
    """A release read in German: headings, every line label and the kind line are German."""
    check(window.name("search_history_combo") == "Suchverlauf",
          "the history box is named %r" % window.name("search_history_combo"))
    details = open_link(window, "https://www.discogs.com/release/1001", "Release-ID: 1001")
    window.wait_status("Geladen.")
    lines = details.replace("\r\n", "\n")
    for expected in ("Zusammenfassung:\nRelease-ID: 1001", "Veröffentlicht: Mar 2001", "Land: Norway",
                     "Genre: Electronic", "Stil: Ambient", "Formate: Vinyl, 1, LP, Album", "Statistik:",
                     "In Sammlungen: 12", "Auf Wunschlisten: 30", "Trackliste:\nA1 Low Tide"):
        check(expected in lines, "the German details lack %r: %r" % (expected, details[:600]))
    for english in ("Summary:", "Release ID", "Released:", "Country:", "Style:", "Have:", "Want:",
                    "Tracklist:", "Community average"):
        check(english not in details, "English %r is left in the German details: %r" % (english, details[:600]))
    check(window.name("details_text_box") == "Release: Quiet Harbour",
          "the details text is named %r" % window.name("details_text_box"))


def label_profile_without_markup(window):
    """A label's profile written in the service's markup is read as plain words."""
    details = open_link(window, "https://www.discogs.com/label/1-Planet-E", "Label-ID: 1")
    check("Label owner: Carl Craig." in details, "the profile reads %r" % details[:600])
    check("Sister label of Community Projects, home of Release 123456" in details,
          "the links read %r" % details[:600])
    check("the label's site (https://planet-e.example)" in details, "the address reads %r" % details[:600])
    check("[" not in details and "]" not in details, "brackets are left in %r" % details[:600])
    raw = window.text("raw_json_box")
    check("[b]Label owner:[/b]" in raw, "the raw JSON changed: %r" % raw[:300])


def collection_item_opens_web_page(window, service):
    """Open In Browser on a collection item opens the release's web page, not the service's address."""
    go_to_page(window, "Collection")
    window.tab_to("collection_user_input")
    retype("me")
    key("Return")
    window.wait_status("1 Eintrag der Sammlung geladen.")
    window.tab_to("collection_items_list")
    wait_until(lambda: window.selected_rows("collection_items_list"), 3, "a collection item selected")
    key("ctrl+b")
    opened = wait_until(lambda: os.path.exists(window.opened_file) and open(window.opened_file).read().split(),
                        5, "an address handed to the browser")
    check(opened == ["https://www.discogs.com/release/3003"], "the browser was given %r" % opened)


def close_box_ends_the_program(run):
    window = run.start_window("close")
    try:
        ask_window_to_close("Cratewise Client")
        status = wait_until(lambda: window.process.poll() is not None and [window.process.returncode], 10,
                            "the program to end")
        check(status == [0], "the program ended with status %r" % status)
        check(not os.path.exists(window.settings_file), "closing the window wrote the settings file")
    finally:
        window.close()


# A window that never waits.

def sign_in_and_load_collection(window):
    go_to_page(window, "Settings")
    window.tab_to("token_input")
    type_text("tok")
    key("Return")
    window.wait_status("Signed in as me.")
    go_to_page(window, "Collection")
    window.tab_to("collection_user_input")
    retype("me")
    key("Return")
    window.wait_status("Loaded 1 collection item.")


def escape_closes_an_open_drop_down_first(run):
    """During a Load all, Escape in the open folder drop-down closes the drop-down and the load goes on."""
    window = run.start_window("drop-down", {"collection_browse_user": "digger"})
    try:
        _to_load_all_of_the_folder(window)
        # Each page of the load waits, so the load still runs while the drop-down is open.
        run.service.delay = 2.0
        shown = len(window.status_shown)
        key("Return")
        wait_until(lambda: not _visible_menu_items(window), 5, "the menu to close")
        window.tab_to("folder_combo", backwards=True)
        key("alt+Down")
        items = wait_until(lambda: _visible_menu_items(window), 5, "the folder list to open")
        check(window.status() != "Loaded 250 collection items.", "the load ended before the list opened")
        key("Escape")
        wait_until(lambda: not _visible_menu_items(window), 5, "the folder list %r to close" % items)
        window.wait_status("Loaded 250 collection items.", timeout=30)
        said = window.status_shown[shown:]
        check("Cancelled." not in said, "Escape in the open list cancelled the load: %r" % said)
        check(len(window.rows("collection_items_list")) == 250,
              "%d rows after Load all" % len(window.rows("collection_items_list")))
    finally:
        run.service.delay = 0.0
        window.close()


def load_all_cut_short_keeps_a_part(run):
    """A Load all cancelled on its way keeps what arrived and says so; Load more goes on from there."""
    window = run.start_window("cut short", {"collection_browse_user": "digger"})
    try:
        _to_load_all_of_the_folder(window)
        run.service.delay = 3.0
        key("Return")
        wait_until(lambda: window.status().startswith("Loading collection"), 5,
                   "the load to start (the status reads %r)" % window.status())
        key("Escape")
        window.wait_status("Cancelled. 100 of 250 entries loaded.")
        run.service.delay = 0.0
        check(len(window.rows("collection_items_list")) == 100,
              "%d rows kept" % len(window.rows("collection_items_list")))
        key("Menu")
        items = wait_until(lambda: _visible_menu_items(window), 5, "the collection menu")
        check(dict(items).get("Load more"), "Load more is not offered after the cancel: %r" % items)
        _move_in_menu_to(window, "Load more")
        key("Return")
        wait_until(lambda: window.status().startswith("Loaded 200 of 250 collection"), 10,
                   "the next page loaded (the status reads %r)" % window.status())
    finally:
        run.service.delay = 0.0
        window.close()


REMOVED_PATH = "/users/me/collection/folders/1/releases/3003/instances/31"


def _remove_question_sends_nothing(run, window):
    """Remove asks first, with the focus on No: Enter there, and Escape, send nothing."""
    window.tab_to("remove_from_collection_button")
    before = run.service.count(REMOVED_PATH, "DELETE")
    for answer in ("Return", "Escape"):
        key("space")
        boxes = wait_until(lambda: _message_boxes(window), 10, "the question before removing")
        check(boxes[0].name == "Remove entry", "the question is named %r" % boxes[0].name)
        said = _texts_in(boxes[0])
        check(any(text.startswith("Remove ") and text.endswith(" from your collection on Discogs?")
                  for text in said), "the question reads %r" % said)
        # No window manager here gives the box the keyboard focus as one would: the check does.
        subprocess.run(["xdotool", "search", "--name", "^Remove entry$", "windowfocus"], check=False)
        wait_until(lambda: window.focus_names[-1:] == [("push button", "No")], 5,
                   "the focus on No (the last objects focused: %r)" % window.focus_names[-3:])
        key(answer)
        wait_until(lambda: not _message_boxes(window), 5, "the question to close after %s" % answer)
        # A window manager makes the window active again when its box closes; here the check does, or the
        # keys would go to whatever window is under the pointer.
        title = "^%s$" % re.escape(window.name("main_window"))
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title, "windowfocus"], check=False)
        window.wait_focus("remove_from_collection_button")
    pump(0.5)
    sent = run.service.count(REMOVED_PATH, "DELETE") - before
    check(sent == 0, "No sent %d DELETE requests" % sent)


def a_second_press_is_refused(run):
    """Remove asks first and No sends nothing; with the question turned off, Space twice on Remove while the
    removal is on its way: one DELETE, and the second press is heard as refused. A change started through the
    accessibility action interface says its own outcome."""
    window = run.start_window("busy")
    try:
        sign_in_and_load_collection(window)
        _remove_question_sends_nothing(run, window)
        # The question turned off on the Settings page.
        go_to_page(window, "Settings")
        window.tab_to("ask_before_removing_combo")
        key("Down")
        pump(0.3)
        window.tab_to("save_settings_button")
        key("space")
        window.wait_status("Settings saved.")
        with open(window.settings_file, encoding="utf-8") as saved:
            asks = json.load(saved).get("ask_before_removing")
        check(asks is False, "the settings file keeps ask_before_removing %r" % asks)
        go_to_page(window, "Collection")
        run.service.change_delay = 1.5
        window.tab_to("remove_from_collection_button")
        before = run.service.count(REMOVED_PATH, "DELETE")
        shown = len(window.status_shown)
        key("space")
        key("space")
        wait_until(lambda: any(text.startswith("Still working: ") and text.endswith(" Press Escape to cancel.")
                               for text in window.status_shown[shown:]), 5, "the Still working text")
        window.wait_status("Loaded 1 collection item.")
        check("Removed." in window.status_shown[shown:], "Removed. was not shown: %r" % window.status_shown[shown:])
        pump(1.0)
        count = run.service.count(REMOVED_PATH, "DELETE") - before
        check(count == 1, "%d DELETE requests went out" % count)

        # A screen reader's "activate" on the Save Rating button.
        shown = len(window.status_shown)
        window.get("save_rating_button").queryAction().doAction(0)
        wait_until(lambda: "Saved." in window.status_shown[shown:], 10,
                   "Saved. after the action (shown: %r)" % window.status_shown[shown:])
        window.wait_status("Loaded 1 collection item.")
    finally:
        run.service.change_delay = 0.0
        window.close()


def escape_cancels_and_the_window_answers_meanwhile(run):
    """During a slow search the window answers the screen reader at once; Escape cancels a search that gets
    no answer, within a second."""
    window = run.start_window("cancel")
    try:
        retype("slow quiet")
        key("Return")
        window.wait_status("Searching Discogs...")
        timings = []
        for _ in range(3):
            started = time.monotonic()
            name = window.name(window.focused())
            timings.append(time.monotonic() - started)
        check(name == "Search Discogs", "the focused control is named %r" % name)
        check(min(timings) < 0.1, "the window took %r s to say the focused control's name" % timings)
        window.wait_status("Loaded 2 results.", timeout=10)

        retype("silence")
        key("Return")
        window.wait_status("Searching Discogs...")
        started = time.monotonic()
        key("Escape")
        window.wait_status("Cancelled.", timeout=3)
        took = time.monotonic() - started
        check(took < 1.0, "Cancelled. came after %.2f s" % took)
    finally:
        window.close()


def _close_ends_the_program_within_a_second(window):
    """Asks the window to close and checks the program ends with status 0 within a second."""
    started = time.monotonic()
    ask_window_to_close("Cratewise Client")
    status = wait_until(lambda: window.process.poll() is not None and [window.process.returncode], 10,
                        "the program to end")
    took = time.monotonic() - started
    check(status == [0], "the program ended with status %r" % status)
    check(took < 1.0, "the program ended %.2f s after the close request" % took)


def closing_during_a_request_is_immediate(run):
    window = run.start_window("close-busy")
    try:
        retype("silence")
        key("Return")
        window.wait_status("Searching Discogs...")
        _close_ends_the_program_within_a_second(window)
    finally:
        window.close()


def closing_during_a_hanging_lookup_is_immediate(run):
    """A name server that never answers: closing the window while a search waits for the lookup of the
    service's name ends the program within a second."""
    host = "lookup-hangs.invalid"
    port = run.service.base_url.rstrip("/").rsplit(":", 1)[1]
    window = run.start_window("close-lookup", service_url="http://%s:%s/" % (host, port), hanging_host=host)
    try:
        retype("silence")
        key("Return")
        window.wait_status("Searching Discogs...")
        # Time for the worker to reach the lookup, which then never ends: the search is still waiting.
        pump(1.0)
        check(window.status() == "Searching Discogs...", "the search ended before the close: %r" % window.status())
        _close_ends_the_program_within_a_second(window)
    finally:
        window.close()


def unreadable_settings_are_kept(run):
    """A hand-edited settings file with a stray comma: the start says where it is kept, and the first save (a
    search) keeps it there, byte for byte, beside the new file."""
    original = b'{"keyboard_shortcuts": {"search": "F5",}}'
    said = re.compile(r"^Your settings file could not be read\. It was kept as (.*settings\.unreadable-"
                      r"\d{8}-\d{6}(?:-\d+)?\.json); defaults are in use\.$")
    window = run.start_window("unreadable", settings_text=original,
                              ready=lambda status: said.match(status) is not None)
    try:
        kept = said.match(window.status()).group(1)
        folder = os.path.dirname(window.settings_file)
        check(os.path.dirname(kept) == folder, "kept as %r, not beside %r" % (kept, window.settings_file))
        check(not os.path.exists(kept), "the file was moved before anything was saved")
        window.tab_to("search_query_input")
        type_text("quiet harbour")
        key("Return")
        window.wait_status("Loaded 2 results.")
        check(os.path.exists(kept), "%r does not exist after the search" % kept)
        with open(kept, "rb") as kept_file:
            check(kept_file.read() == original, "the kept file does not hold the original bytes")
        with open(window.settings_file, encoding="utf-8") as settings_file:
            stored = json.load(settings_file)
        check([entry["query"] for entry in stored["search_history"]] == ["quiet harbour"],
              "the new settings file holds %r" % stored)
    finally:
        window.close()


# Orca.

def orca_flow(run):
    orca = Orca(run.workdir)
    window = None
    # The real service takes its time; every status text is heard while the request runs.
    run.service.delay = 0.4
    try:
        mark = orca.mark()
        window = run.start_window("orca", {"keyboard_shortcuts": {"repeat-last-status": "F3"}})
        orca.wait_for("Search Discogs text", since=mark)
        type_text("quiet")
        mark = orca.mark()
        key("Tab")
        orca.wait_for("Mode combo box", since=mark)
        key("Tab")
        mark = orca.mark()
        key("Return")
        # What the user heard first was said while the request still ran.
        orca.wait_for_in_order(["Searching Discogs...", "Loaded 2 results."], since=mark)
        # A status missed is heard again on request.
        pump(0.6)
        mark = orca.mark()
        key("F3")
        orca.wait_for("Loaded 2 results.", since=mark)
        # A page key: the page is named before the control that takes the focus.
        mark = orca.mark()
        key("ctrl+3")
        orca.wait_for_in_order(["Collection page tab", "Collection User"], since=mark)
        key("ctrl+1")
        mark = orca.mark()
        window.tab_to("results_list")
        orca.wait_for("Results", since=mark)
        orca.wait_for("table with 2 rows", since=mark)
        orca.wait_for("Release. Gyp Heldbyg - Quiet Harbour", since=mark)
        # Enter on the result opens it, and the user hears what the focused details text shows.
        mark = orca.mark()
        key("Return")
        window.wait_focus("details_text_box", timeout=10)
        orca.wait_for("Release: Quiet Harbour", since=mark)

        # A change of the collection: its outcome, then the reload, each heard in turn.
        sign_in_and_load_collection(window)
        mark = orca.mark()
        window.tab_to("save_rating_button")
        orca.wait_for("Save Rating Or Move", since=mark)
        mark = orca.mark()
        key("space")
        orca.wait_for_in_order(["Saved.", "Loading data...", "Loaded 1 collection item."], since=mark)

        # A long search: the user hears that there is more and how to get it, the menu item, and the count.
        go_to_page(window, "Search")
        window.tab_to("search_query_input")
        retype("tide pools")
        mark = orca.mark()
        key("Return")
        orca.wait_for(TIDES_MORE % 50, since=mark)
        mark = orca.mark()
        window.tab_to("results_list")
        orca.wait_for("table with 50 rows", since=mark)
        key("Menu")
        wait_until(lambda: _visible_menu_items(window), 5, "the results menu")
        mark = orca.mark()
        _move_in_menu_to(window, "Load more")
        # The menu item itself, not the status text that names it.
        orca.wait_for("Load more", since=mark, unless="context menu")
        mark = orca.mark()
        key("Return")
        # The text that announces the request is heard like any other, then the outcome.
        orca.wait_for_in_order(["Loading data...", TIDES_MORE % 100], since=mark)

        # Load all of a 250-record folder is heard in a few texts, not one a page: its start, its end, and what
        # the focus returning to the list says.
        go_to_page(window, "Collection")
        window.tab_to("collection_user_input")
        retype("digger")
        _to_load_all_of_the_folder(window)
        mark = orca.mark()
        key("Return")
        orca.wait_for("Loaded 250 collection items.", since=mark, timeout=30)
        pump(1.0)
        said = orca.utterances()[mark:]
        # First what the menu's closing makes Orca say (the key, the window, the page, the list, the focused
        # line); after it only what the load says, and the focused line is never read again.
        lines = [i for i, text in enumerate(said) if "Crate Band - " in text]
        heard = said[lines[0] + 1:] if lines else said
        check(len(heard) <= 4 and not any("Crate Band - " in text for text in heard),
              "Orca said %d texts through Load all: %r" % (len(heard), said))

        # The Sort by submenu: its access key opens it, each order and direction is a radio item whose state is
        # heard, and after a choice the status says the order in effect.
        window.wait_focus("collection_items_list")

        def open_sort_by():
            key("Menu")
            wait_until(lambda: _visible_menu_items(window), 5, "the collection menu")
            mark = orca.mark()
            key("r")
            orca.wait_for_in_order(["Sort by menu", "Artist not selected radio menu item"], since=mark)

        for letter, status in (("y", "Sorted by year, ascending."), ("e", "Sorted by year, descending.")):
            open_sort_by()
            mark = orca.mark()
            key(letter)
            orca.wait_for(status, since=mark)
            window.wait_focus("collection_items_list")
        open_sort_by()
        mark = orca.mark()
        key("Down", "Down")
        orca.wait_for_in_order(["Title not selected radio menu item", "Year selected radio menu item"],
                               since=mark)
        key("Escape", "Escape")
        window.wait_focus("collection_items_list")
    finally:
        if window is not None:
            window.close()
        orca.close()
        run.service.delay = 0.0
        if os.path.exists(orca.log_path):
            shutil.copy(orca.log_path, os.path.join(run.artifacts, "orca-debug.log"))


def main():
    # A stop request still runs the clean-up below (the window, Orca and the fake service).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--no-orca", action="store_true")
    parser.add_argument("--orca-only", action="store_true")
    parser.add_argument("--layout-only", action="store_true", help="only the layout at this screen size")
    parser.add_argument("--only", help="only the checks whose names hold this text")
    options = parser.parse_args()
    os.makedirs(options.artifacts, exist_ok=True)

    run = Run(os.path.abspath(options.host), options.version, os.path.abspath(options.artifacts))
    run.only = options.only
    window = None
    if options.layout_only:
        try:
            run.test("every control of every page on screen with its whole text, in six languages (%dx%d)" %
                     _screen_size(), layout_fits_the_screen, run)
        finally:
            run.close()
        print("%d passed, %d failed" % (run.passed, run.failed), flush=True)
        return 1 if run.failed else 0
    try:
        try:
            window = None if options.orca_only else run.start_window("main")
        except CheckFailed as failure:
            run.failed += 1
            print("FAIL window starts ready: %s" % failure, flush=True)
        if window is not None and not options.orca_only:
            run.passed += 1
            print("PASS window starts ready with the focus in the search input", flush=True)
            run.test("page captions and window title", check_page_captions, window)
            run.test("accessible tree: role and name of every tab stop", check_accessible_tree, window)
            run.test("the status text is in the window's status bar", check_status_bar, window)
            for page in PAGES:
                run.test("Tab order of the %s page" % page, check_tab_order, window, page, run.artifacts)
            run.test("Control+1 to Control+5 show the pages, focus on the first control", page_keys, window)
            run.test("Alt with a letter reaches the page's labelled controls and buttons", access_keys, window)
            run.test("the Applications key and Shift+F10 in a text field open its edit menu",
                     edit_menu_in_text_field, window)
            run.test("keyboard flow: search", search_from_keyboard, window, run.service)
            run.test("a keyboard context menu opens at the selected item", context_menu_at_the_selected_item,
                     window)
            run.test("keyboard flow: open details", open_details_from_keyboard, window, run.service)
            run.test("keyboard flow: results menu", open_results_menu_from_keyboard, window)
            run.test("keyboard flow: bind a shortcut and use it", bind_and_use_shortcut, window, run.service)
            run.test("Enter in each input runs its button once", enter_in_inputs, window, run.service)
            run.test("Enter in the manifest input checks for updates; the box is named by its title",
                     update_check_from_enter, window, run.service)
            run.test("Enter on each list opens its item once, focus on the named details text",
                     enter_opens_list_items, window, run.service)
            run.test("language switch renames every control", switch_language_from_keyboard, window,
                     run.artifacts)
            window.close()
            window = None
        if not options.orca_only:
            run.test("keyboard flow: Load more reaches every hit of a long search", load_more_from_keyboard, run)
            try:
                window = run.start_window("german", GERMAN_SETTINGS, ready="Bereit.")
                window.page_captions = GERMAN_PAGES
            except CheckFailed as failure:
                run.failed += 1
                print("FAIL a window in German starts ready: %s" % failure, flush=True)
            if window is not None:
                run.test("a release's details read in German", german_release_details, window)
                run.test("a label's profile reads without markup", label_profile_without_markup, window)
                run.test("Open In Browser on a collection item opens the release's web page",
                         collection_item_opens_web_page, window, run.service)
                window.close()
                window = None
            run.test("the close box ends the program with status 0, saving nothing", close_box_ends_the_program,
                     run)
            run.test("Repeat last status shows the status again", repeat_last_status, run)
            run.test("Load all reads a 250-record folder; Filter narrows it, Escape clears it; after a restart a "
                     "refresh is one request and a rating changed meanwhile shows without another action",
                     whole_collection_filtered, run)
            run.test("every control of every page on screen with its whole text, in six languages (%dx%d)" %
                     _screen_size(), layout_fits_the_screen, run)
            run.test("in a window made 1024x700 every control is brought into view", every_control_reachable_in_a_small_window,
                     run)
            run.test("a second press during a change is refused and never replayed; an AT action says Saved.",
                     a_second_press_is_refused, run)
            run.test("the window answers during a slow request; Escape cancels within a second",
                     escape_cancels_and_the_window_answers_meanwhile, run)
            run.test("Escape in an open drop-down during a Load all closes the drop-down; the load goes on",
                     escape_closes_an_open_drop_down_first, run)
            run.test("a Load all cancelled on its way says what is kept; Load more goes on from there",
                     load_all_cut_short_keeps_a_part, run)
            run.test("closing during a request to a silent service ends the program within a second",
                     closing_during_a_request_is_immediate, run)
            run.test("closing during a name lookup that never ends ends the program within a second",
                     closing_during_a_hanging_lookup_is_immediate, run)
            run.test("an unreadable settings file is said at the start and kept by the first save",
                     unreadable_settings_are_kept, run)
        if not options.no_orca:
            run.test("Orca speaks the search flow", orca_flow, run)
    finally:
        if window is not None:
            window.close()
        run.close()
    print("%d passed, %d failed" % (run.passed, run.failed), flush=True)
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
