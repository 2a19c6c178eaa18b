#!/usr/bin/env bash
# Builds a release: the Debian package, the Windows installer and portable zip (MinGW cross build), and the
# update manifest latest.json that the program's update check reads, describing the installer. Everything
# lands in one folder, with a SHA256SUMS file.
# Usage: scripts/release.sh [--output DIR] [--notes TEXT]   (default folder: build/release-packages)
set -euo pipefail
cd "$(dirname "$0")/.."

output=build/release-packages
notes=
while [ $# -gt 0 ]; do
    case "$1" in
        --output) output=$2; shift 2 ;;
        --notes) notes=$2; shift 2 ;;
        *) echo "usage: scripts/release.sh [--output DIR] [--notes TEXT]" >&2; exit 2 ;;
    esac
done

bash scripts/deps.sh build package

version=$(sed -n 's/^project(cratewise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
maker=$(sed -n 's/.*kMakerUrl = "\(.*\)";.*/\1/p' src/core/client/product.hpp)
if [ -z "$version" ] || [ -z "$maker" ]; then
    echo "cannot read the version or the maker's address" >&2
    exit 1
fi
[ -n "$notes" ] || notes="Cratewise Client $version for Windows and Debian/Ubuntu."
# The release time is the time of the commit it is built from, so building it twice gives the same dates.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

echo "== release $version: Debian package"
# Everything the package installs (the program and its generated icons).
bash scripts/release-tree.sh all
rm -f build/release/*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/cratewise-client_"$version"_*.deb)

echo "== release $version: Windows installer and portable zip"
bash scripts/windows/build.sh cratewise windows_packages
installer=build/windows/CratewiseClient-$version-setup.exe
portable=build/windows/CratewiseClient-$version-portable.zip

mkdir -p "$output"
cp "$deb" "$installer" "$portable" "$output/"
released_at=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)
python3 packaging/write_manifest.py "$output/latest.json" "$installer" "$version" "$maker" "$notes" "$released_at"

(cd "$output" && sha256sum "$(basename "$deb")" "$(basename "$installer")" "$(basename "$portable")" latest.json >SHA256SUMS)
echo "== release $version written to $output:"
ls -l "$output"
