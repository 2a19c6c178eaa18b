# Shared settings of the Windows cross build; sourced by the scripts beside it.
# The cross-built libraries live outside the repository, in a folder named after this layout's version, so a
# fresh clone on the same machine reuses them and a change of versions or options starts a new folder.
cw_cache_root=${XDG_CACHE_HOME:-$HOME/.cache}
export CRATEWISE_MINGW_PREFIX=${CRATEWISE_MINGW_PREFIX:-$cw_cache_root/cratewise-mingw-deps-v2}
cw_host=x86_64-w64-mingw32
cw_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cw_toolchain=$cw_repo/cmake/toolchains/mingw-w64-x86_64.cmake
cw_jobs=${CRATEWISE_JOBS:-$(nproc)}

cw_log() { printf '[windows] %s\n' "$*" >&2; }
