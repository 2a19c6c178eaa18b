#!/usr/bin/env bash
# Builds and runs every test: the suites under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# end-to-end tests of the real window and the Windows build when their scripts are present.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test bench fuzz

jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEWISE_SANITIZE=ON -DCRATEWISE_WERROR=ON \
    -DCRATEWISE_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# A few seconds per fuzz target, so that a target that no longer builds or runs is caught.
bash scripts/fuzz.sh 3

for extra in scripts/test-e2e.sh scripts/test-windows.sh scripts/test-packages.sh; do
    if [ -f "$extra" ]; then
        bash "$extra"
    fi
done
