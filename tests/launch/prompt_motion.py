#!/usr/bin/env python3
"""What grabs of a prompting program on two monitors show of its motion.

  prompt_motion.py step SHOT_A SHOT_B TALENT_AREA
      The whole rows of the talent's text that lay SHOT_B exactly over SHOT_A: "ROWS MATCHED" where
      MATCHED is the share of the compared rows that are the same pixel for pixel (1.000 when the
      picture moved by whole pixels and nothing else changed). ROWS is 0 when nothing moved.
  prompt_motion.py line SHOT OPERATOR_AREA TALENT_AREA
      "OPERATOR_ARROW TALENT_ARROW SHIFT MISMATCH": the arrows' rows, the shift that lays the talent's
      rows of text best over the operator's around the operator's arrow, and how far they still
      differ then (0 ... 1).
Areas are WIDTHxHEIGHT+X+Y. Needs ImageMagick's convert.
"""
import re
import subprocess
import sys


def load(png):
    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True,
                          check=True).stdout.split()
    width = int(size[0])
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True,
                            check=True).stdout
    return width, pixels


def rows(image, text):
    width, pixels = image
    w, h, x0, y0 = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text).groups())
    return [pixels[3 * ((y0 + r) * width + x0):3 * ((y0 + r) * width + x0 + w)] for r in range(h)]


# The arrow stands in the first 80 columns, the scroller in the last 20: only the text is compared.
def text_part(row):
    return row[3 * 80:len(row) - 3 * 20]


def step(a, b, area):
    first = [text_part(r) for r in rows(load(a), area)]
    second = [text_part(r) for r in rows(load(b), area)]
    height = len(first)
    # The middle of the monitor: what is at its edges may be a time bar or an incoming line.
    window = range(height // 5, height * 4 // 5)
    best = (0, -1.0)
    for shift in range(-height // 5 + 1, height // 5):
        same = sum(1 for y in window if second[y] == first[y + shift])
        share = same / len(window)
        if share > best[1]:
            best = (shift, share)
    # Blank rows match at any shift; a shift is only told by rows that hold text.
    inked = [y for y in window if len(set(second[y][i:i + 3] for i in range(0, len(second[y]), 3))) > 1]
    if not inked:
        sys.exit("no text on the talent monitor")
    shift, _ = best
    same = sum(1 for y in inked if second[y] == first[y + shift])
    print("%d %.3f" % (shift, same / len(inked)))


def is_arrow(p):
    return p[2] > 200 and p[0] < 80 and 120 < p[1] < 230


def arrow(image):
    marked = [r for r, row in enumerate(image)
              if any(is_arrow(row[i:i + 3]) for i in range(0, 3 * 70, 3))]
    runs, start = [], None
    for i, r in enumerate(marked):
        if start is None:
            start = r
        if i + 1 == len(marked) or marked[i + 1] != r + 1:
            runs.append((start, r))
            start = None
    if not runs:
        sys.exit("no arrow found")
    first, last = max(runs, key=lambda run: run[1] - run[0])
    return (first + last) / 2


def ink(row):
    # Pixels darker than the page: the script is dark text on a light page.
    return sum(1 for i in range(3 * 80, len(row) - 3 * 20, 3) if max(row[i:i + 3]) < 128)


def line(shot, operator_area, talent_area):
    image = load(shot)
    operator, talent = rows(image, operator_area), rows(image, talent_area)
    a, b = arrow(operator), arrow(talent)
    ink_o, ink_t = [ink(r) for r in operator], [ink(r) for r in talent]
    window = range(max(0, int(a) - 150), min(len(ink_o), int(a) + 150))
    total = sum(ink_o[y] for y in window)
    if total == 0:
        sys.exit("no text around the operator's arrow")
    best = None
    for shift in range(-400, 401):
        if any(not 0 <= y + shift < len(ink_t) for y in window):
            continue
        error = sum(abs(ink_o[y] - ink_t[y + shift]) for y in window)
        if best is None or error < best[1]:
            best = (shift, error)
    if best is None:
        sys.exit("the talent's rows do not reach the operator's")
    print("%.1f %.1f %d %.3f" % (a, b, best[0], best[1] / total))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "step":
        step(*sys.argv[2:5])
    elif len(sys.argv) == 5 and sys.argv[1] == "line":
        line(*sys.argv[2:5])
    else:
        sys.exit(__doc__)
