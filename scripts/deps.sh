#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...   (groups: build, test, bench, fuzz, e2e, windows, package)
set -euo pipefail

packages_for() {
    case "$1" in
        build) echo "build-essential cmake ninja-build ccache pkg-config nlohmann-json3-dev libcurl4-openssl-dev
                     libpcre2-dev libutf8proc-dev libsqlite3-dev libsecret-1-dev libsodium-dev libwxgtk3.2-dev libgtk-3-dev" ;;
        test) echo "clang-format libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev zlib1g-dev dbus gnome-keyring python3-dbus python3-gi" ;;
        bench) echo "libbenchmark-dev libsimdjson-dev" ;;
        fuzz) echo "clang libclang-rt-14-dev" ;;
        e2e) echo "xvfb xauth xdotool dbus dbus-x11 at-spi2-core python3-pyatspi imagemagick orca speech-dispatcher" ;;
        windows) echo "cmake ninja-build ccache make pkg-config dpkg-dev g++-mingw-w64-x86-64-posix nlohmann-json3-dev googletest tcl
                       wine wine64 fonts-wine xvfb xauth xdotool imagemagick" ;;
        package) echo "nsis lintian desktop-file-utils appstream librsvg2-bin python3 fakeroot dpkg-dev file" ;;
        *) echo "unknown package group: $1" >&2; exit 2 ;;
    esac
}

missing=()
for group in "$@"; do
    for pkg in $(packages_for "$group"); do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
