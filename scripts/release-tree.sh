#!/usr/bin/env bash
# Configures the one Linux release build tree, build/release, and builds the given targets in it. The
# program that is run and packaged and the end-to-end test host are made from the same objects, with Debian's
# hardening flags.
# Usage: scripts/release-tree.sh TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
# -O2 also because GCC 12 at -O3 reports false -Wrestrict overlaps in std::string.
hardened="-O2 -DNDEBUG -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRATEWISE_TESTS=OFF -DCRATEWISE_WERROR=ON \
    -DCMAKE_C_FLAGS_RELEASE="$hardened" -DCMAKE_CXX_FLAGS_RELEASE="$hardened" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build build/release -j "$(nproc)" --target "$@"
