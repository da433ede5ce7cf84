#!/usr/bin/env python3
"""Writes the colours of a JASC-PAL file as a 16 x 16 binary PPM, one pixel per entry, in
palette order, which is the palette image ffmpeg's paletteuse filter reads."""
import sys


def main(source, target):
    with open(source, "r", encoding="ascii") as palette:
        lines = [line.strip() for line in palette]
    if not lines or not lines[0].startswith("JASC-PAL"):
        sys.exit(f"{source}: not a JASC-PAL file")
    count = int(lines[2])
    colours = [tuple(int(v) % 256 for v in line.split()[:3]) for line in lines[3:3 + count]]
    colours += [colours[-1]] * (256 - len(colours))
    with open(target, "wb") as image:
        image.write(b"P6\n16 16\n255\n")
        for red, green, blue in colours[:256]:
            image.write(bytes((red, green, blue)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
