#!/usr/bin/env python3
"""Draws res/windows/cratewise.ico from packaging/icons/cratewise-client.svg (run after the SVG changes).

Each size is rendered by rsvg-convert and stored as PNG, which Windows reads in icons since Vista.
Usage: res/windows/make_icon.py
"""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SVG = os.path.join(HERE, "..", "..", "packaging", "icons", "cratewise-client.svg")
# The sizes the shell asks for at 100 % to 250 % scale, and the large one of tiles and Alt+Tab.
SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def main():
    images = []
    with tempfile.TemporaryDirectory() as folder:
        for size in SIZES:
            png = os.path.join(folder, "%d.png" % size)
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, SVG], check=True)
            with open(png, "rb") as image:
                images.append(image.read())
    offset = 6 + 16 * len(SIZES)
    directory = b""
    for size, image in zip(SIZES, images):
        # Width and height 0 stand for 256.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(os.path.join(HERE, "cratewise.ico"), "wb") as icon:
        icon.write(struct.pack("<HHH", 0, 1, len(SIZES)) + directory + b"".join(images))


if __name__ == "__main__":
    main()
