#!/usr/bin/env bash
# Builds and runs every test: the suites under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# end-to-end tests of the real window, the Windows build (made beside the Linux parts) and its tests, and the
# packages. A skipped test fails the run; CRATEWISE_ALLOW_SKIPS=1 lets skips pass on a machine that lacks a
# part (never set it in CI).
# Each part's time is printed at the end, so that growth is seen.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=()
passed=0
failed=0
run_start=$SECONDS
# `part NAME COMMAND...` runs one part and notes its time and result.
part() {
    local name=$1 start=$SECONDS code=0
    shift
    echo "== part: $name"
    "$@" || code=$?
    parts+=("$(printf '%-34s %5d s  %s' "$name" $((SECONDS - start)) "$([ $code -eq 0 ] && echo passed || echo FAILED)")")
    if [ $code -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    return $code
}
summary() {
    echo "== part times"
    local line
    for line in "${parts[@]}"; do echo "$line"; done
    grep -h '^== Windows build took' build/windows-build.log 2>/dev/null || true
    printf '%-34s %5d s\n' "whole run" $((SECONDS - run_start))
    echo "parts: $passed passed, $failed failed"
}
windows_pid=
stop_background() {
    if [ -n "$windows_pid" ]; then
        kill -- "-$windows_pid" 2>/dev/null || kill "$windows_pid" 2>/dev/null || true
    fi
}
trap 'stop_background; summary' EXIT

# Every group at once, so that no later part installs packages while the Windows build below runs.
part "packages (apt)" bash scripts/deps.sh build test bench fuzz e2e windows package

# The Windows libraries and program are built beside the Linux parts: much of their time is one core waiting on
# configure scripts, the SQLite amalgamation and links, which the Linux parts use. Their tests run later,
# alone; the end-to-end checks may share the machine with the end of the build, which then runs at the lowest
# priority.
mkdir -p build
windows_log=build/windows-build.log
set -m
(
    start=$SECONDS
    code=0
    bash scripts/windows/build.sh || code=$?
    echo "== Windows build took $((SECONDS - start)) s, exit status $code"
    exit "$code"
) >"$windows_log" 2>&1 &
windows_pid=$!
set +m
wait_for_windows_build() {
    local code=0
    wait "$windows_pid" || code=$?
    windows_pid=
    tail -n 1 "$windows_log"
    [ "$code" -eq 0 ] || tail -n 40 "$windows_log"
    return "$code"
}

# The sources keep the project's .clang-format (a check only: `clang-format -i FILE` puts a file right).
format_check() { git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format --dry-run --Werror; }
part "format check" format_check
# No two files of the shell include each other (a .cpp with its own .hpp counting as one).
part "include check" python3 scripts/check-includes.py

jobs=$(nproc)
# Line tables are all a sanitizer's report needs (a debugger's full information is a developer's own build):
# less to compile and to link.
sanitizer_build() {
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEWISE_SANITIZE=ON -DCRATEWISE_WERROR=ON \
        -DCRATEWISE_BENCH=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
    cmake --build build/asan -j "$jobs"
}
part "sanitizer build" sanitizer_build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A suite that selects no test is an error, and so is a skipped test unless skips are allowed.
sanitizer_tests() {
    local log=build/asan/ctest.log
    ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs" 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
    if grep -q '(Skipped)$' "$log" && [ "${CRATEWISE_ALLOW_SKIPS:-}" != 1 ]; then
        echo "Skipped tests fail the run (CRATEWISE_ALLOW_SKIPS=1 allows them on a local machine)." >&2
        return 1
    fi
}
part "sanitizer suites" sanitizer_tests

# A few seconds per fuzz target, so that a target that no longer builds or runs is caught.
part "fuzz smoke" bash scripts/fuzz.sh --smoke

# The release tree (the program, its package and the end-to-end host) is built while the Windows build may
# still run.
part "release tree" bash scripts/release-tree.sh all cratewise_e2e_host

# Each of these runs even when one before it failed; any failure fails the run.
status=0
# A Windows build still running goes on beside the end-to-end checks at the lowest priority: they mostly wait
# for the window, and whatever they ask for the processor comes first.
if [ -n "$windows_pid" ] && kill -0 "$windows_pid" 2>/dev/null; then
    renice -n 19 -g "$windows_pid" >/dev/null 2>&1 || true
fi
part "end-to-end" bash scripts/test-e2e.sh || status=1
part "Windows build (rest of)" wait_for_windows_build || status=1
part "Windows" bash scripts/test-windows.sh || status=1
part "release packages" bash scripts/test-packages.sh || status=1
exit "$status"
