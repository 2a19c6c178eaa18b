#!/usr/bin/env bash
# Builds and runs every test: the suites under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# end-to-end tests of the real window, the Windows build and the packages. A skipped test fails the run;
# CRATEWISE_ALLOW_SKIPS=1 lets skips pass on a machine that lacks a part (never set it in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test bench fuzz

# The sources keep the project's .clang-format (a check only: `clang-format -i FILE` puts a file right).
git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format --dry-run --Werror

jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEWISE_SANITIZE=ON -DCRATEWISE_WERROR=ON \
    -DCRATEWISE_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A suite that selects no test is an error, and so is a skipped test unless skips are allowed.
ctest_log=build/asan/ctest.log
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs" 2>&1 | tee "$ctest_log"
if grep -q '(Skipped)$' "$ctest_log" && [ "${CRATEWISE_ALLOW_SKIPS:-}" != 1 ]; then
    echo "Skipped tests fail the run (CRATEWISE_ALLOW_SKIPS=1 allows them on a local machine)." >&2
    exit 1
fi

# A few seconds per fuzz target, so that a target that no longer builds or runs is caught.
bash scripts/fuzz.sh 3

# Each of these runs even when one before it failed; any failure fails the run.
status=0
for extra in scripts/test-e2e.sh scripts/test-windows.sh scripts/test-packages.sh; do
    bash "$extra" || status=1
done
exit "$status"
