#!/usr/bin/env bash
# The Windows build and its tests: cross-builds the program and the test suites with MinGW-w64, runs the
# suites under Wine in a virtual X display, starts the program itself once (smoke run), then reads the real
# window on a 1920x1080 screen at 125 % scale through MSAA against the loopback fake service, with a picture
# of every page in every language in build/artifacts. Ends with the line
# "N passed, N failed" over its steps.
set -uo pipefail
source "$(dirname "$0")/env.sh"
cd "$cw_repo"

step_prefix=windows
source scripts/steps.sh

step "build" bash scripts/windows/build.sh
if [ "$failed" -gt 0 ]; then
    finish
fi

artifacts=build/artifacts
mkdir -p "$artifacts"

# A fresh Wine prefix and X display for this run only; both go when the script ends.
run_dir=$(mktemp -d)
xvfb_pid=
cleanup() {
    WINEPREFIX=$run_dir/prefix wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$run_dir"
}
trap cleanup EXIT

exec 3>"$run_dir/display"
# A common laptop screen: the window must fit it at 125 % scale.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
    [ -s "$run_dir/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$run_dir/display")
export WINEPREFIX=$run_dir/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers on first start: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

start_wine() {
    wineboot --init >"$run_dir/wineboot.log" 2>&1 && wineserver -w
}
step "wine prefix" start_wine

# A program or suite that the build did not make fails its step: nothing here is optional.
built() {
    [ -f "$1" ] && return 0
    echo "$1 was not built"
    return 1
}

run_suite() {
    local exe=build/windows/tests/$1.exe
    built "$exe" || return 1
    wine "$exe" --gtest_brief=1 2>&1 | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
for suite in core_tests app_tests platform_tests; do
    step "$suite" run_suite "$suite"
done

smoke_run() {
    built build/windows/cratewise.exe || return 1
    bash scripts/windows/smoke.sh build/windows/cratewise.exe "$artifacts"
}
step "smoke run" smoke_run

# The window as a Windows screen reader reads it: the probe starts the test host against the loopback fake
# service and walks the window through MSAA, at 125 % scale (120 dpi), the usual setting of such a screen.
accessibility_run() {
    local dir=build/windows/tests/windows
    local log=$artifacts/windows-msaa.log settings=$run_dir/msaa-settings status=0
    built "$dir/msaa_probe.exe" && built "$dir/cratewise_test_host.exe" || return 1
    mkdir -p "$settings" "$run_dir/pages"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1 || return 1
    # The desktop process of a running session keeps the scale it started with: the next program starts a new one.
    wineserver -w
    python3 tests/windows/serve_fake_service.py "$run_dir/service-url" "$run_dir/requests" &
    local service_pid=$!
    for _ in $(seq 100); do
        [ -s "$run_dir/service-url" ] && break
        sleep 0.1
    done
    wine "$dir/msaa_probe.exe" --host "$(winepath -w "$dir/cratewise_test_host.exe")" \
        --service "$(cat "$run_dir/service-url")" --settings "$(winepath -w "$settings")" --dpi 120 \
        --tab-stops "$(winepath -w tests/data/tab_stops.tsv)" \
        --screenshot "$(winepath -w "$run_dir/details-125.bmp")" \
        --screenshots "$(winepath -w "$run_dir/pages")" \
        --program "$(winepath -w build/windows/cratewise.exe)" 2>&1 | tr -d '\r' | tee "$log"
    grep -q '^[1-9][0-9]* passed, 0 failed$' "$log" || status=1
    kill "$service_pid" 2>/dev/null
    wait "$service_pid" 2>/dev/null
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    if [ -f "$run_dir/details-125.bmp" ]; then
        convert "$run_dir/details-125.bmp" "$artifacts/windows-details-125.png"
    fi
    local picture
    for picture in "$run_dir"/pages/*.bmp; do
        [ -f "$picture" ] && convert "$picture" "$artifacts/windows-$(basename "${picture%.bmp}").png"
    done
    # One Enter, one action: the release was asked for once, and nothing of the Details page ran.
    local opened
    opened=$(grep -c '^/releases/1001$' "$run_dir/requests" || true)
    if [ "$opened" != 1 ] || grep -q '^/releases/1001/stats$' "$run_dir/requests"; then
        echo "requests after Enter on the result: $(tr '\n' ' ' <"$run_dir/requests")"
        status=1
    fi
    return "$status"
}
step "window read through MSAA" accessibility_run

finish
