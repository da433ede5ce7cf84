#!/usr/bin/env python3
"""Writes omni.pal, the general-purpose 256-colour palette delivered with hxbmp24.

Entries 0..215 are a 6 x 6 x 6 colour cube with the levels 0, 51, 102, 153, 204 and 255 in
every channel, red varying slowest and blue fastest. Entries 216..255 are 40 further greys,
eight between each pair of neighbouring cube greys, so that together with the six greys of
the cube there are 46 evenly spaced greys (steps of 51/9, about 5.7).

Usage: make_omni_palette.py [output path]   (default: omni.pal beside this script)
"""
import os
import sys


def cube():
    levels = [51 * i for i in range(6)]
    return [(r, g, b) for r in levels for g in levels for b in levels]


def extra_greys():
    greys = []
    for step in range(5):
        for part in range(1, 9):
            level = int((51 * (9 * step + part)) / 9 + 0.5)
            greys.append((level, level, level))
    return greys


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "omni.pal")
    colours = cube() + extra_greys()
    assert len(colours) == 256 and len(set(colours)) == 256
    with open(target, "w", newline="\n") as out:
        out.write("JASC-PAL\n0100\n%d\n" % len(colours))
        for r, g, b in colours:
            out.write("%d %d %d\n" % (r, g, b))


if __name__ == "__main__":
    main()
