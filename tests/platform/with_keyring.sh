#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a GNOME Keyring of its own, unlocked with a throw-away
# password, in throw-away home and XDG folders. The user's own session and keyring are never touched.
#
# With --fake DELAY_MS the keyring is fake_keyring.py instead, which answers each search after DELAY_MS
# (CRATEWISE_TEST_FAKE_KEYRING holds the delay).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fake_delay=
if [ "${1:-}" = --fake ]; then
    fake_delay=$2
    shift 2
fi
tools=(dbus-run-session)
if [ -n "$fake_delay" ]; then tools+=(/usr/bin/python3); else tools+=(gnome-keyring-daemon); fi
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "with_keyring.sh: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
# These entries exist to run the keyring tests: a skip here is always a failure.
unset CRATEWISE_ALLOW_SKIPS

if [ -z "$fake_delay" ]; then
    export CRATEWISE_TEST_KEYRING=1
    dbus-run-session -- bash -c '
        printf "%s" cratewise-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec "$@"' with_keyring "$@"
    exit
fi

export CRATEWISE_TEST_FAKE_KEYRING=$fake_delay
mkfifo "$scratch/ready"
# The fake must own the name before the first call, or the bus would start the real keyring instead.
dbus-run-session -- bash -c '
    fake=$1 delay=$2 ready=$3
    shift 3
    /usr/bin/python3 "$fake" "$delay" "$ready" &
    exec 3<>"$ready"
    if ! read -r -t 20 -u 3 _; then
        echo "with_keyring.sh: the fake keyring did not start" >&2
        kill $! 2>/dev/null
        exit 1
    fi
    status=0
    "$@" || status=$?
    kill $!
    exit $status' with_keyring "$here/fake_keyring.py" "$fake_delay" "$scratch/ready" "$@"
