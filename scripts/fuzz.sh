#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in build/fuzz and runs
# each for SECONDS (default 60), one after another. New corpus entries go to build/fuzz/corpus/<target>;
# the committed seeds in fuzz/corpus/<target> are read, never written. A finding leaves its reproducer in
# build/fuzz/findings/ and makes the script exit non-zero once every target has run.
# --smoke runs each target for 3 s from a tree of its own (build/fuzz-smoke) compiled without optimization: a
# check that every target still builds and runs, where compiling at -O1 would cost far more than the run.
# Usage: scripts/fuzz.sh [--smoke | SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
optimize=-O1
seconds=${1:-60}
if [ "$seconds" = --smoke ]; then
    build=build/fuzz-smoke
    optimize=-O0
    seconds=3
fi
shift || true

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="$optimize -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="$optimize -gline-tables-only" \
    -DCRATEWISE_FUZZ=ON -DCRATEWISE_WERROR=ON -DCRATEWISE_GUI=OFF -DCRATEWISE_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(link_resolver_fuzz shortcuts_fuzz base64_token_fuzz settings_fuzz update_manifest_fuzz
             answer_reader_fuzz records_fuzz shell_fuzz)
fi

# Dictionary and longest input per target.
options_for() {
    case "$1" in
        link_resolver_fuzz) echo "-dict=fuzz/links.dict -max_len=512" ;;
        shortcuts_fuzz) echo "-dict=fuzz/gestures.dict -max_len=512" ;;
        base64_token_fuzz) echo "-max_len=512" ;;
        shell_fuzz) echo "-max_len=256" ;;
        *) echo "-dict=fuzz/json.dict -max_len=8192" ;;
    esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings" "$build/logs"
failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/logs/$target.log"
    # The CPU time (user + system) is what counts on a shared machine, not the wall time.
    TIMEFORMAT='%U %S'
    set +e
    # shellcheck disable=SC2046
    { time "$build/fuzz/$target" $(options_for "$target") -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; } 2>"$build/logs/$target.cpu"
    code=$?
    set -e
    if [ $code -eq 0 ]; then
        status=ok
    else
        status=FINDING
        failed+=("$target")
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cpu=$(awk '{ printf "%.0f", $1 + $2 }' "$build/logs/$target.cpu")
    printf '%-22s %-8s %10s runs %6ss CPU\n' "$target" "$status" "${runs:-?}" "$cpu" | tee -a "$build/summary.txt"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]}; reproducers in $build/findings/, logs in $build/logs/" >&2
    ls -1 "$build/findings" >&2
    exit 1
fi
