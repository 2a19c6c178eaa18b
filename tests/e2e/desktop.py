"""What a screen reader sees of the running window, and a keyboard to drive it.

Runs with the system Python (pyatspi is a Debian package) inside tests/e2e/session.sh.
"""

import ctypes
import ctypes.util
import os
import signal
import subprocess
import time

import pyatspi
from gi.repository import GLib


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def pump(seconds):
    """Lets the accessibility events that arrived in the meantime reach the listeners."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_until(predicate, timeout, what):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        while context.iteration(False):
            pass
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed("timed out waiting for " + what)
        time.sleep(0.02)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        pump(0.15)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    pump(0.2)


def screenshot(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", "root", path], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def control_id(accessible):
    """The window-table name of the control an accessible object belongs to.

    GTK moves the focus of a drop-down into an inner button that has no id of its own; the nearest
    ancestor with an id is the control."""
    node = accessible
    for _ in range(8):
        if node is None:
            return ""
        try:
            identifier = node.accessibleId
        except Exception:
            return ""
        if identifier:
            return identifier
        node = node.parent
    return ""


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_window_to_close(title):
    """What a window manager's close box does: sends WM_DELETE_WINDOW to the top-level window."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                           capture_output=True, text=True).stdout.split()
    check(found, "no visible window named %r" % title)
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    check(display, "cannot open the display")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(found[0])
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(display, int(found[0]), 0, 0, ctypes.byref(event))
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


class Window:
    """The program under test: started with a fake service and a settings folder, seen over AT-SPI."""

    def __init__(self, command, env=None, app_name="cratewise"):
        self.focus_log = []  # control ids in the order the focus entered them
        self.focus_names = []  # (role, name) of every object the focus entered, controls of dialogs too
        self.status_shown = []  # status texts in the order the status line was shown
        self._focus_listener = self._on_focus
        self._showing_listener = self._on_showing
        pyatspi.Registry.registerEventListener(self._focus_listener, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self._showing_listener, "object:state-changed:showing")
        self.process = subprocess.Popen(command, env=env)
        self.app = wait_until(lambda: self._find_app(app_name), 20, "the application on the bus")
        self.controls = {}
        wait_until(self._index_controls, 10, "the window's controls")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._focus_listener, "object:state-changed:focused")
        pyatspi.Registry.deregisterEventListener(self._showing_listener, "object:state-changed:showing")
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def _find_app(self, name):
        if self.process.poll() is not None:
            raise CheckFailed("the program ended early with status %d" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def _index_controls(self):
        found = {}

        def walk(node, depth):
            if node is None or depth > 16:
                return
            try:
                identifier = node.accessibleId
            except Exception:
                return
            if identifier:
                found[identifier] = node
            for child in node:
                walk(child, depth + 1)

        try:
            walk(self.app, 0)
        except GLib.Error:
            return False  # an object went away while the window was being built: look again
        if "save_settings_button" in found and "status_label" in found:
            self.controls = found
            return True
        return False

    def _on_focus(self, event):
        if event.detail1 != 1:
            return
        try:
            if event.source.get_process_id() != self.process.pid:
                return
        except Exception:
            return
        try:
            self.focus_names.append((event.source.getRoleName(), event.source.name))
        except Exception:
            pass
        identifier = control_id(event.source)
        if identifier and (not self.focus_log or self.focus_log[-1] != identifier):
            self.focus_log.append(identifier)

    def _on_showing(self, event):
        if event.detail1 != 1:
            return
        try:
            if event.source.accessibleId == "status_label":
                self.status_shown.append(event.source.name)
        except Exception:
            pass

    # What a screen reader reads.

    def get(self, identifier):
        check(identifier in self.controls, "no accessible object for " + identifier)
        return self.controls[identifier]

    def name(self, identifier):
        accessible = self.get(identifier)
        accessible.clear_cache()
        return accessible.name

    def description(self, identifier):
        accessible = self.get(identifier)
        accessible.clear_cache()
        return accessible.description

    def role(self, identifier):
        return self.get(identifier).getRoleName()

    def text(self, identifier):
        accessible = self.get(identifier)
        accessible.clear_cache()
        return accessible.queryText().getText(0, -1)

    def status(self):
        return self.name("status_label")

    def focused(self):
        return self.focus_log[-1] if self.focus_log else ""

    def rows(self, identifier):
        """The item texts of a list (a table with one cell per item)."""
        table = self.get(identifier)
        table.clear_cache()
        names = []
        for child in table:
            if child is not None and child.getRoleName() == "table cell":
                names.append(child.name)
        return names

    def selected_rows(self, identifier):
        table = self.get(identifier)
        table.clear_cache()
        selection = table.querySelection()
        return [selection.getSelectedChild(i).name for i in range(selection.nSelectedChildren)]

    def page(self):
        """The caption of the page that is shown."""
        tabs = self.get("tabs")
        tabs.clear_cache()
        for child in tabs:
            if child is not None and child.getState().contains(pyatspi.STATE_SELECTED):
                return child.name
        return ""

    def is_focusable(self, identifier):
        return self.get(identifier).getState().contains(pyatspi.STATE_FOCUSABLE)

    def is_editable(self, identifier):
        return self.get(identifier).getState().contains(pyatspi.STATE_EDITABLE)

    # Waiting for the window.

    def wait_focus(self, identifier, timeout=5):
        wait_until(lambda: self.focused() == identifier, timeout,
                   "focus on %s (it is on %r)" % (identifier, self.focused()))

    def press_and_wait_focus(self, gesture, timeout=3):
        """Presses a key and waits for the focus event it causes (counted from before the press, so an event
        that comes at once is not missed); a key that moves the focus nowhere passes after `timeout`."""
        start = len(self.focus_log)
        subprocess.run(["xdotool", "key", "--clearmodifiers", gesture], check=True)
        self.wait_focus_moves(timeout, since=start)

    def wait_focus_moves(self, timeout=3, since=None):
        """Waits until the focus enters another control; a key that moves it nowhere passes after `timeout`."""
        start = len(self.focus_log) if since is None else since
        deadline = time.monotonic() + timeout
        while len(self.focus_log) == start and time.monotonic() < deadline:
            pump(0.02)

    def wait_status(self, text, timeout=10):
        wait_until(lambda: self.status() == text, timeout,
                   "status %r (it reads %r)" % (text, self.status()))

    def tab_to(self, identifier, limit=40, backwards=False):
        for _ in range(limit):
            if self.focused() == identifier:
                return
            # Each Tab waits for the focus event it causes, not for a fixed time.
            self.press_and_wait_focus("shift+Tab" if backwards else "Tab", timeout=2)
        self.wait_focus(identifier, timeout=1)


class Skipped(Exception):
    pass


class Orca:
    """Orca as a test tool: everything it would say is logged as SPEECH OUTPUT lines."""

    def __init__(self, workdir):
        # A second Orca of the same user refuses to start unless it kills the first (--replace), and the
        # first may be the screen reader of the person running the tests.
        running = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.DEVNULL)
        if running.returncode == 0:
            raise Skipped("an Orca of this user is running already, and the test would have to stop it")
        self.log_path = os.path.join(workdir, "orca-debug.log")
        prefs = os.path.join(workdir, "orca-prefs")
        home = os.path.join(workdir, "orca-home")
        os.makedirs(prefs, exist_ok=True)
        # Speech Dispatcher, which Orca starts, gives up without a sound device; the null driver of
        # libao is one. Without a running dispatcher Orca hangs while it starts.
        os.makedirs(os.path.join(home, ".config", "speech-dispatcher"), exist_ok=True)
        with open(os.path.join(home, ".config", "speech-dispatcher", "speechd.conf"), "w") as conf:
            conf.write('AudioOutputMethod "libao"\n')
        with open(os.path.join(home, ".libao"), "w") as conf:
            conf.write("default_driver=null\n")
        env = dict(os.environ, HOME=home)
        self._stderr = open(os.path.join(workdir, "orca-stderr.log"), "w")
        live_log = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_live_log.py")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", live_log, "-u", prefs, "--debug-file=" + self.log_path],
            env=env, stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.wait_for("Screen reader on", since=0, timeout=30)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._stderr.close()
        # The dispatcher Orca spawned detaches itself; it is ours to stop.
        pid_file = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "speech-dispatcher", "pid",
                                "speech-dispatcher.pid")
        try:
            with open(pid_file) as pid:
                os.kill(int(pid.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass

    def utterances(self):
        """Everything said so far, one entry per SPEECH OUTPUT line (multi-line texts joined)."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                content = log.read()
        except FileNotFoundError:
            return []
        said = []
        marker = "SPEECH OUTPUT: '"
        position = content.find(marker)
        while position >= 0:
            start = position + len(marker)
            end = content.find("'", start)
            while end >= 0 and not content.startswith("'{", end) and not content.startswith("' {", end):
                end = content.find("'", end + 1)
            said.append(content[start:end if end >= 0 else len(content)])
            position = content.find(marker, start)
        return said

    def mark(self):
        return len(self.utterances())

    def wait_for(self, phrase, since, timeout=8, unless=None):
        """Waits until Orca said `phrase` in an utterance (one without `unless`, when given)."""
        def heard():
            return any(phrase in text and (unless is None or unless not in text)
                       for text in self.utterances()[since:])

        wait_until(heard, timeout,
                   "Orca to say %r (it said %r)" % (phrase, self.utterances()[since:][-12:]))

    def wait_for_in_order(self, phrases, since, timeout=10):
        """Waits until Orca said the last phrase, then checks that it said each phrase, in this order."""
        self.wait_for(phrases[-1], since, timeout)
        said = self.utterances()[since:]
        position = 0
        for phrase in phrases:
            found = next((i for i in range(position, len(said)) if phrase in said[i]), None)
            check(found is not None, "Orca did not say %r after the phrases before it; it said %r" %
                  (phrase, said[-12:]))
            position = found + 1
