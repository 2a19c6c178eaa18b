#!/usr/bin/env bash
# Builds and runs every test: the suites under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# end-to-end tests of the real window, the Windows build and the packages. A skipped test fails the run;
# CRATEWISE_ALLOW_SKIPS=1 lets skips pass on a machine that lacks a part (never set it in CI).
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
    printf '%-34s %5d s\n' "whole run" $((SECONDS - run_start))
    echo "parts: $passed passed, $failed failed"
}
trap summary EXIT

part "packages (apt)" bash scripts/deps.sh build test bench fuzz

# The sources keep the project's .clang-format (a check only: `clang-format -i FILE` puts a file right).
format_check() { git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format --dry-run --Werror; }
part "format check" format_check
# No two files of the shell include each other (a .cpp with its own .hpp counting as one).
part "include check" python3 scripts/check-includes.py

jobs=$(nproc)
sanitizer_build() {
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEWISE_SANITIZE=ON -DCRATEWISE_WERROR=ON \
        -DCRATEWISE_BENCH=ON >/dev/null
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
part "fuzz smoke" bash scripts/fuzz.sh 3

# Each of these runs even when one before it failed; any failure fails the run.
status=0
part "end-to-end" bash scripts/test-e2e.sh || status=1
part "Windows" bash scripts/test-windows.sh || status=1
part "release packages" bash scripts/test-packages.sh || status=1
exit "$status"
