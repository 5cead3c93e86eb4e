#!/usr/bin/env python3
"""Draws the wizard's own pictures and writes them as resource files:

    src/ui/HeaderPicture.bmp   48 x 48, the page header's picture (a candlestick chart on a tile)
    src/ui/HeaderPicture2x.bmp 96 x 96, the same drawn for screens at twice the scale
    src/ui/AddFolder.bmp       16 x 16, the add-folder button's picture (a folder with a green plus)
    src/ui/AddFolder2x.bmp     32 x 32, the same drawn for twice the scale
    src/wizard/Installer.ico   32 x 32 and 16 x 16, the program's icon (the header's motif)

The bitmaps are 32 bits per pixel with straight (not premultiplied) alpha; the program blends them onto
the background it draws them on. Shapes are sampled 4 x 4 per pixel, so their edges are smooth.

    python3 tools/make_ui_pictures.py [SOURCE_DIR]      # default: the folder above tools/
"""
import os
import struct
import sys

SUBSAMPLES = 4


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# Each shape answers whether a point (in pixels of the final size) lies inside it.
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def vertical_gradient(top, bottom, y0, y1):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


def render(size, shapes):
    """shapes: (inside, colour) pairs in painting order; colour is an RGB tuple or a function of x, y.
    Returns rows from top to bottom of (r, g, b, a)."""
    rows = []
    step = 1.0 / SUBSAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    hit = None
                    for inside, colour in reversed(shapes):
                        if inside(x, y):
                            hit = colour(x, y) if callable(colour) else colour
                            break
                    if hit is not None:
                        covered += 1
                        for c in range(3):
                            total[c] += hit[c]
            if covered:
                row.append(tuple(round(t / covered) for t in total) + (round(255 * covered / SUBSAMPLES ** 2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def chart(size):
    """A navy tile with a grid, a gold trend line and candlesticks in a rising run. Laid out on a grid
    of 48 units and scaled; small sizes leave the grid out and draw fewer, wider candles."""
    s = size / 48.0
    small = size <= 16
    shapes = [
        (rounded(1 * s, 1 * s, 47 * s, 47 * s, 9 * s), rgb("#16294d")),
        (rounded(2.5 * s, 2.5 * s, 45.5 * s, 45.5 * s, 7.5 * s),
         vertical_gradient(rgb("#2f5fa8"), rgb("#1c3a6e"), 2 * s, 46 * s)),
    ]
    if not small:
        for gy in (14, 24, 34):
            shapes.append((rect(6 * s, gy * s, 42 * s, gy * s + max(1.0, s)), rgb("#3f6db4")))
    # (centre x, wick top, wick bottom, body top, body bottom, rising)
    if small:
        candles = [(12, 22, 40, 26, 36, False), (24, 14, 34, 17, 29, True), (36, 7, 26, 10, 21, True)]
        body_half, wick = 4.5, 3.0
    else:
        candles = [(11, 24, 42, 28, 38, True), (19, 20, 38, 23, 31, False), (27, 14, 32, 17, 28, True),
                   (35, 7, 26, 10, 21, True)]
        body_half, wick = 3.2, 1.6
    if not small:  # behind the candles
        shapes.append((line(7 * s, 36 * s, 41 * s, 9 * s, 2.2 * s), rgb("#f6c945")))
    for cx, w0, w1, b0, b1, rising in candles:
        colour = rgb("#41d37a") if rising else rgb("#f0525b")
        shapes.append((rect((cx - wick / 2) * s, w0 * s, (cx + wick / 2) * s, w1 * s), rgb("#e8eef8")))
        shapes.append((rect((cx - body_half) * s, b0 * s, (cx + body_half) * s, b1 * s), colour))
    return render(size, shapes)


def add_folder(size=16):
    """A folder with a green plus in a disc at its lower right corner, laid out on a grid of 16 units
    and scaled."""
    s = size / 16.0
    shapes = [
        (rounded(0.5 * s, 2.5 * s, 7.5 * s, 6.5 * s, 1.2 * s), rgb("#b07d1e")),  # the tab
        (rounded(1.5 * s, 3.5 * s, 6.5 * s, 6.0 * s, 0.8 * s), rgb("#e0aa3e")),
        (rounded(0.5 * s, 4.5 * s, 15.5 * s, 14.5 * s, 1.2 * s), rgb("#b07d1e")),  # the body
        (rounded(1.5 * s, 5.5 * s, 14.5 * s, 13.5 * s, 0.8 * s),
         vertical_gradient(rgb("#f9d77a"), rgb("#eab544"), 5.5 * s, 13.5 * s)),
        (circle(11.5 * s, 11.5 * s, 4.5 * s), rgb("#ffffff")),
        (circle(11.5 * s, 11.5 * s, 3.8 * s), rgb("#2e9e47")),
        (rect(9.0 * s, 10.8 * s, 14.0 * s, 12.2 * s), rgb("#ffffff")),
        (rect(10.8 * s, 9.0 * s, 12.2 * s, 14.0 * s), rgb("#ffffff")),
    ]
    return render(size, shapes)


def bgra_bottom_up(rows):
    data = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    return bytes(data)


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, image_size, 0, 0, 0, 0)


def bmp_bytes(rows):
    size = len(rows)
    pixels = bgra_bottom_up(rows)
    header = info_header(size, size, len(pixels))
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return file_header + header + pixels


def ico_bytes(images):
    """images: square RGBA row lists; each is stored as a 32-bit image with its AND mask."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        pixels = bgra_bottom_up(rows)
        stride = (size + 31) // 32 * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = 0
            for _, _, _, a in row:
                bits = bits << 1 | (1 if a < 128 else 0)
            bits <<= stride * 8 - size
            mask += bits.to_bytes(stride, "big")
        blob = info_header(size, size * 2, len(pixels) + len(mask)) + pixels + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
    print("wrote", path)


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    write(os.path.join(root, "src", "ui", "HeaderPicture.bmp"), bmp_bytes(chart(48)))
    write(os.path.join(root, "src", "ui", "HeaderPicture2x.bmp"), bmp_bytes(chart(96)))
    write(os.path.join(root, "src", "ui", "AddFolder.bmp"), bmp_bytes(add_folder()))
    write(os.path.join(root, "src", "ui", "AddFolder2x.bmp"), bmp_bytes(add_folder(32)))
    write(os.path.join(root, "src", "wizard", "Installer.ico"), ico_bytes([chart(32), chart(16)]))
