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
cd "$(dirname "$0")/.." || exit
bash scripts/deps.sh build test e2e windows package

step_prefix=packages
source scripts/steps.sh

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

# --- Debian package ---

root=$scratch/deb-root
dpkg-deb -x "$deb" "$root"

run_lintian() {
    # Errors fail; warnings and notes are shown.
    lintian --fail-on error --tag-display-limit 0 "$deb"
}
step "lintian" run_lintian
step "desktop entry" desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
step "AppStream metadata" appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

package_contents() {
    local expected=(
        usr/bin/cratewise
        "usr/share/applications/$app_id.desktop"
        "usr/share/metainfo/$app_id.metainfo.xml"
        "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
        "usr/share/icons/hicolor/48x48/apps/$app_id.png"
        "usr/share/icons/hicolor/256x256/apps/$app_id.png"
        usr/share/man/man1/cratewise.1.gz
        usr/share/doc/cratewise-client/copyright
        usr/share/doc/cratewise-client/changelog.gz
    ) file
    for file in "${expected[@]}"; do
        [ -f "$root/$file" ] || { echo "the package lacks /$file"; return 1; }
    done
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for pkg in libwxgtk3.2 libcurl4 libpcre2-8 libutf8proc libsqlite3 libsodium libsecret-1 libc6; do
        grep -q "$pkg" <<<"$depends" || { echo "Depends lacks $pkg (shlibdeps)"; return 1; }
    done
    # cmake --install lays out exactly the files of the package.
    local installed=$scratch/cmake-root
    DESTDIR=$installed cmake --install build/release --prefix /usr >/dev/null || return 1
    diff <(cd "$root" && find . -type f | sort) <(cd "$installed" && find . -type f | sort)
}
step "package contents" package_contents

deb_smoke() {
    mkdir -p "$scratch/deb-home"
    bash tests/e2e/session.sh /usr/bin/python3 packaging/tests/deb_smoke.py "$root/usr/bin/cratewise" \
        "$scratch/deb-home"
}
step "Debian program starts and closes" deb_smoke

# --- Windows installer under Wine ---

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
DISPLAY=:$(head -n1 "$scratch/display")
export DISPLAY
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
    local value
    for value in "DisplayName.*Cratewise Client" "DisplayVersion.*$version" "Publisher.*Cratewise Client developers" \
        'UninstallString.*uninstall.exe' "InstallLocation.*CratewiseClient"; do
        grep -q "$value" <<<"$entry" || { echo "the uninstall entry lacks $value"; return 1; }
    done
}
step "silent install" silent_install

installed_program_runs() {
    mkdir -p "$artifacts/installed"
    bash scripts/windows/smoke.sh "$installed_dir/cratewise.exe" "$artifacts/installed"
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

# Run by an administrator (as Wine's user is), /AllUsers installs into Program Files for everyone.
all_users_install() {
    local program_files common_menu machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CratewiseClient'
    program_files=$(win_folder ProgramFiles)/CratewiseClient
    common_menu="$(win_folder ProgramData)/Microsoft/Windows/Start Menu/Programs"
    wine "$installer" /S /AllUsers && wineserver -w || return 1
    [ -f "$program_files/cratewise.exe" ] || { echo "no program in $program_files"; return 1; }
    [ -f "$common_menu/Cratewise Client.lnk" ] || { echo "no shortcut in the common Start menu"; return 1; }
    wine reg query "$machine_key" /v DisplayVersion >/dev/null 2>&1 || { echo "no uninstall entry for all users"; return 1; }
    wine "$program_files/uninstall.exe" /S && wineserver -w || return 1
    for _ in $(seq 60); do
        [ -e "$program_files" ] || break
        sleep 0.5
    done
    if [ -e "$program_files" ] || [ -e "$common_menu/Cratewise Client.lnk" ]; then
        echo "the program or its shortcut is left behind"
        return 1
    fi
    if wine reg query "$machine_key" >/dev/null 2>&1; then
        echo "the uninstall entry for all users is still there"
        return 1
    fi
}
step "all-users install and uninstall" all_users_install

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

# --- The manifest, read by the update check ---

manifest_check() {
    [ "$(sha256sum "$installer" | cut -d' ' -f1)" = "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sha256"])' "$out/latest.json")" ] ||
        { echo "sha256 in latest.json is not the installer's"; return 1; }
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRATEWISE_SANITIZE=ON -DCRATEWISE_WERROR=ON \
        -DCRATEWISE_BENCH=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null &&
        cmake --build build/asan --target release_manifest_test || return 1
    CRATEWISE_RELEASE_MANIFEST=$out/latest.json CRATEWISE_RELEASE_INSTALLER=$installer \
        build/asan/release_manifest_test --gtest_brief=1
}
step "update check reads latest.json" manifest_check

finish
