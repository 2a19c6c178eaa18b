"""Writes the update manifest latest.json for a release: the members the program's update check reads, in the
order it declares them, with the size and SHA-256 of the installer.

Usage: write_manifest.py OUTPUT INSTALLER VERSION MAKER_URL NOTES RELEASED_AT
"""

import hashlib
import json
import os
import sys


def main():
    output, installer, version, maker, notes, released_at = sys.argv[1:]
    digest = hashlib.sha256()
    with open(installer, "rb") as package:
        for block in iter(lambda: package.read(1 << 20), b""):
            digest.update(block)
    page = "%s/cratewise/releases/%s/" % (maker, version)
    manifest = {
        "version": version,
        "download_url": page,
        "package_url": page + os.path.basename(installer),
        "notes": notes,
        "sha256": digest.hexdigest(),
        "file_size": os.path.getsize(installer),
        "released_at": released_at,
    }
    with open(output, "w", encoding="utf-8") as out:
        json.dump(manifest, out, indent=2, ensure_ascii=False)
        out.write("\n")


if __name__ == "__main__":
    main()
