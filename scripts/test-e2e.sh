#!/usr/bin/env bash
# End-to-end tests of the real window: builds the test host in the release tree (build/release, made by
# scripts/release-tree.sh, shared with the program and its package), starts a virtual display with the
# accessibility bus, and reads the window over AT-SPI and through Orca while xdotool types, on a 1920x1080
# screen and (the layout) on a 1366x768 one. Screenshots of each page in each language go to build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test e2e

bash scripts/release-tree.sh cratewise_e2e_host

mkdir -p build/artifacts
log=build/artifacts/e2e.log
status=0
# The version the host was built as: the update check must find it the latest.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
# Arguments go to the first run (for example --only TEXT --no-orca); the 1366x768 layout then runs only when
# none are given.
bash tests/e2e/session.sh /usr/bin/python3 tests/e2e/run_e2e.py \
    --host build/release/cratewise_e2e_host --version "$version" --artifacts build/artifacts "$@" 2>&1 |
    tee "$log" || status=$?
# The run ends with its own count; a session that never got to run the tests, or ran none, counts as one
# failure.
# The count is looked for among the last lines: the virtual display may say something as it closes.
if ! tail -n 5 "$log" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n 1 | grep -Eq '^[1-9]'; then
    echo "0 passed, 1 failed"
    status=1
fi
[ $# -gt 0 ] && exit "$status"
# The layout again on a common laptop screen.
small_log=build/artifacts/e2e-1366x768.log
CRATEWISE_E2E_SCREEN=1366x768 bash tests/e2e/session.sh /usr/bin/python3 tests/e2e/run_e2e.py --layout-only \
    --host build/release/cratewise_e2e_host --version "$version" --artifacts build/artifacts 2>&1 | tee "$small_log" || status=$?
if ! tail -n 5 "$small_log" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n 1 | grep -Eq '^[1-9][0-9]* passed, 0 failed$'; then
    status=1
fi
exit "$status"
