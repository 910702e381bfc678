#!/usr/bin/env python3
"""Checks that a screenshot of the root window (xwd -root) shows a painted window in an area.

An area counts as painted when it holds at least two colours: a window the app mapped but has
not drawn yet is one flat colour (black on Xvfb). Exits with 1 when it is not painted, with 2
when the file is no 24- or 32-bit ZPixmap XWD image.
Usage: ScreenshotShowsWindow.py <screenshot.xwd> <x> <y> <width> <height>
"""
import struct
import sys

XWD_VERSION = 7
Z_PIXMAP = 2


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError("shorter than an XWD header")
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height = fields[4], fields[5]
    bits_per_pixel, bytes_per_line, colour_count = fields[11], fields[12], fields[19]
    byte_order = fields[7]
    if version != XWD_VERSION or pixmap_format != Z_PIXMAP or bits_per_pixel not in (24, 32):
        raise ValueError("not a 24- or 32-bit ZPixmap XWD image")
    # The colour map (12 bytes an entry) follows the header and the window name.
    start = header_size + 12 * colour_count
    if width == 0 or height == 0 or start + bytes_per_line * height > len(data):
        raise ValueError("the pixels do not fit the file")
    return data, start, width, height, bits_per_pixel // 8, bytes_per_line, byte_order


def distinct_colours(path, x, y, w, h, enough=2):
    data, start, width, height, pixel_bytes, line_bytes, byte_order = read_xwd(path)
    left, top = max(0, x), max(0, y)
    right, bottom = min(width, x + w), min(height, y + h)
    seen = set()
    for row in range(top, bottom):
        line = start + row * line_bytes
        for column in range(left, right):
            at = line + column * pixel_bytes
            # The colour's three bytes, without a 32-bit pixel's unused one.
            seen.add(data[at:at + 3] if byte_order == 0 else data[at + pixel_bytes - 3:at + pixel_bytes])
            if len(seen) >= enough:
                return len(seen)
    return len(seen)


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    try:
        x, y, w, h = (int(v) for v in argv[2:6])
        colours = distinct_colours(argv[1], x, y, w, h)
    except (OSError, ValueError) as error:
        print(f"{argv[1]}: {error}", file=sys.stderr)
        sys.exit(2)
    sys.exit(0 if colours >= 2 else 1)


if __name__ == "__main__":
    main(sys.argv)
