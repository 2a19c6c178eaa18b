#!/usr/bin/env bash
# Cross-builds the Windows program and test suites with MinGW-w64 into build/windows.
# Usage: scripts/windows/build.sh [TARGET...]   (default: everything the tree has)
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$cw_repo"

bash scripts/deps.sh windows
bash scripts/windows/build-deps.sh

mkdir -p build
# -O2: GCC 12 at -O3 reports false -Wrestrict overlaps inside std::string, and the test build uses -Werror.
# The library headers are precompiled; the suites, run once under Wine, compile at -O1, which halves their build.
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cw_toolchain" \
    -DCRATEWISE_MINGW_PREFIX="$CRATEWISE_MINGW_PREFIX" -DCMAKE_BUILD_TYPE=Release -DCRATEWISE_WERROR=ON \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCRATEWISE_PCH=ON -DCRATEWISE_TEST_OPTIMIZE=-O1 \
    -DwxWidgets_CONFIG_EXECUTABLE="$CRATEWISE_MINGW_PREFIX/bin/wx-config" >build/windows-configure.log 2>&1 ||
    { cat build/windows-configure.log; exit 1; }
if [ $# -gt 0 ]; then
    cmake --build build/windows -j "$cw_jobs" --target "$@"
else
    cmake --build build/windows -j "$cw_jobs"
fi
