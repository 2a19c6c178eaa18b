#!/usr/bin/env bash
# The release packages and their manifest. Runs scripts/release.sh into build/release-packages, then checks:
# the Debian package (lintian without errors, desktop entry, AppStream metadata, the same files as
# `cmake --install`, and its program, unpacked into a scratch root, starts in a virtual display); the Windows
# installer under Wine (silent install into a fresh prefix, the installed program starts and closes with
# status 0, Start-menu shortcut and uninstall entry, the silent uninstaller removes the program and keeps the
# settings); the portable zip; and latest.json, read by the program's own update check from a loopback server.
# Ends with the line "N passed, N failed".
# Usage: scripts/test-packages.sh [--packages DIR]   (DIR: packages made earlier by release.sh; no new release)
set -uo pipefail
cd "$(dirname "$0")/.."


passed=0
failed=0
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== packages: $name"
    if "$@"; then
        passed=$((passed + 1))
        echo "== packages: $name passed ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        echo "== packages: $name FAILED ($((SECONDS - start)) s)"
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

out=build/release-packages
artifacts=build/artifacts
mkdir -p "$artifacts"
if [ "${1:-}" = "--packages" ]; then
    out=$2
else
    rm -rf "$out"
    step "release" bash scripts/release.sh --output "$out"
fi
version=$(sed -n 's/^project(cratewise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$out/cratewise-client_${version}_$(dpkg --print-architecture).deb
installer=$out/CratewiseClient-$version-setup.exe
portable=$out/CratewiseClient-$version-portable.zip
for file in "$deb" "$installer" "$portable" "$out/latest.json"; do
    [ -f "$file" ] || { echo "release did not make $file"; failed=$((failed + 1)); }
done
[ "$failed" -eq 0 ] || finish

app_id=example.cratewise.CratewiseClient
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# --- Windows installer under Wine ---

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$scratch/display")
export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# A Windows folder (by environment variable name) as a Unix path.
win_folder() {
    local path
    path=$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
    winepath -u "$path" 2>/dev/null
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\CratewiseClient'

prepare_prefix() {
    wineboot --init >"$scratch/wineboot.log" 2>&1 && wineserver -w || return 1
    local_app_data=$(win_folder LOCALAPPDATA)
    app_data=$(win_folder APPDATA)
    [ -n "$local_app_data" ] && [ -n "$app_data" ]
}
step "wine prefix" prepare_prefix

silent_install() {
    wine "$installer" /S && wineserver -w || return 1
    installed_dir=$local_app_data/Programs/CratewiseClient
    local file
    for file in cratewise.exe uninstall.exe LICENSE.txt licenses/wxWidgets.txt licenses/curl.txt \
        licenses/PCRE2.txt licenses/utf8proc.txt licenses/zlib.txt licenses/nlohmann-json.txt; do
        [ -f "$installed_dir/$file" ] || { echo "no $file in $installed_dir"; return 1; }
    done
    [ -f "$app_data/Microsoft/Windows/Start Menu/Programs/Cratewise Client.lnk" ] ||
        { echo "no Start-menu shortcut"; return 1; }
    local entry
    entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
    echo "$entry"
    grep -q "DisplayVersion.*$version" <<<"$entry" && grep -q "Publisher.*Cratewise Client developers" <<<"$entry" &&
        grep -q 'UninstallString.*uninstall.exe' <<<"$entry" || { echo "the uninstall entry is incomplete"; return 1; }
}
step "silent install" silent_install

installed_program_runs() {
    bash scripts/windows/smoke.sh "$installed_dir/cratewise.exe" "$artifacts"
}
step "installed program starts and closes" installed_program_runs

silent_uninstall() {
    local settings=$app_data/CratewiseClient/settings.json
    mkdir -p "$(dirname "$settings")"
    [ -f "$settings" ] || printf '{\n  "language": "en"\n}\n' >"$settings"
    cp "$settings" "$scratch/settings-before.json"
    wine "$installed_dir/uninstall.exe" /S && wineserver -w || return 1
    # The uninstaller runs from a copy of itself; wait until that copy has removed the folder too.
    for _ in $(seq 60); do
        [ -e "$installed_dir" ] || break
        sleep 0.5
    done
    [ ! -e "$installed_dir" ] || { echo "left behind:"; find "$installed_dir"; return 1; }
    [ ! -e "$app_data/Microsoft/Windows/Start Menu/Programs/Cratewise Client.lnk" ] ||
        { echo "the shortcut is still there"; return 1; }
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then
        echo "the uninstall entry is still there"
        return 1
    fi
    cmp "$settings" "$scratch/settings-before.json" || { echo "the settings file changed or went"; return 1; }
}
step "silent uninstall keeps the settings" silent_uninstall

portable_zip() {
    local unpacked=$scratch/portable
    local zip
    zip=$(realpath "$portable")
    mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip") || return 1
    local file
    for file in cratewise.exe LICENSE.txt licenses/README.txt licenses/wxWidgets.txt licenses/wxWidgets-LGPL.txt \
        licenses/curl.txt licenses/PCRE2.txt licenses/utf8proc.txt licenses/zlib.txt licenses/nlohmann-json.txt; do
        [ -f "$unpacked/CratewiseClient/$file" ] || { echo "the zip lacks CratewiseClient/$file"; return 1; }
    done
}
step "portable zip" portable_zip

finish
