#!/usr/bin/env python3
"""Fails when two files of the shell include each other.

A .cpp and its own .hpp count as one file ("unit"): unit A includes unit B when either file of A includes
app/B.hpp. Two units that include each other are one knot that cannot be read, built or changed apart; the cure
is a small header both include, or a hook in the page description instead of a call upwards.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"app/([^"]+)\.hpp"', re.MULTILINE)


def includes(folder: pathlib.Path) -> dict[str, set[str]]:
    units: dict[str, set[str]] = {}
    for path in sorted(folder.glob("*.[ch]pp")):
        unit = path.stem
        named = units.setdefault(unit, set())
        named.update(name for name in INCLUDE.findall(path.read_text(encoding="utf-8")) if name != unit)
    return units


def main() -> int:
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src/app")
    units = includes(folder)
    pairs = sorted((a, b) for a, named in units.items() for b in named if a < b and a in units.get(b, ()))
    for a, b in pairs:
        print(f"{folder}: {a} and {b} include each other", file=sys.stderr)
    return 1 if pairs else 0


if __name__ == "__main__":
    sys.exit(main())
