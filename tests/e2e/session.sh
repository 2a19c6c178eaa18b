#!/usr/bin/env bash
# Runs a command inside a private desktop session as a screen reader sees one: a virtual X display on a
# free display number, a D-Bus session bus and the accessibility bus. Every process started here is
# stopped on the way out. The screen is 1920x1080 unless CRATEWISE_E2E_SCREEN says another (1366x768).
# Usage: tests/e2e/session.sh COMMAND [ARG...]
set -euo pipefail

if [ "${1:-}" != "--inside-bus" ]; then
    workdir=$(mktemp -d)
    xvfb_pid=""
    stop_display() {
        if [ -n "$xvfb_pid" ]; then
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        rm -rf "$workdir"
    }
    trap stop_display EXIT
    trap 'exit 130' INT TERM

    # Xvfb picks a free display itself and writes its number to the given descriptor.
    Xvfb -displayfd 3 -screen 0 "${CRATEWISE_E2E_SCREEN:-1920x1080}x24" -nolisten tcp -nolisten unix-abstract \
        3>"$workdir/display" 2>"$workdir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$workdir/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$workdir/display" ]; then
        echo "The virtual display did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$workdir/display")"
    for _ in $(seq 1 50); do
        xdotool getmouselocation >/dev/null 2>&1 && break
        sleep 0.1
    done
    mkdir -m 700 "$workdir/runtime"
    export XDG_RUNTIME_DIR="$workdir/runtime"
    # The accessibility bridge must load: it is how the checks and Orca see the window.
    unset NO_AT_BRIDGE
    export GTK_A11Y=atk
    status=0
    dbus-run-session -- bash "$0" --inside-bus "$@" || status=$?
    exit "$status"
fi

shift
launcher_pid=""
stop_bus() {
    if [ -n "$launcher_pid" ]; then
        kill "$launcher_pid" 2>/dev/null || true
        wait "$launcher_pid" 2>/dev/null || true
    fi
}
trap stop_bus EXIT
trap 'exit 130' INT TERM

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
launcher_pid=$!
for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1; then
        break
    fi
    sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
