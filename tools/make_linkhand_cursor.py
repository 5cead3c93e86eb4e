#!/usr/bin/env python3
"""Writes the link label's hand cursor: 32 x 32, monochrome, hot spot at the fingertip (5, 0).

    python3 tools/make_linkhand_cursor.py src/linklabel/LinkHand.cur
"""
import struct
import sys

# "X" black, "." white, " " transparent. Row 0 is the top; the fingertip is at column 5.
HAND = [
    "    XX",
    "   X..X",
    "   X..X",
    "   X..X",
    "   X..X",
    "   X..XXX",
    "   X..X..XXX",
    "   X..X..X..XX",
    "   X..X..X..X.X",
    "XX X..X..X..X..X",
    "X..X...........X",
    "X...X..........X",
    " X.............X",
    "  X............X",
    "  X...........X",
    "   X..........X",
    "   X.........X",
    "    X........X",
    "    X........X",
    "    XXXXXXXXXX",
]
SIZE = 32
HOT_SPOT = (5, 0)


def rows_bottom_up(bit_of):
    data = bytearray()
    for y in reversed(range(SIZE)):
        line = HAND[y] if y < len(HAND) else ""
        value = 0
        for x in range(SIZE):
            pixel = line[x] if x < len(line) else " "
            value = value << 1 | bit_of(pixel)
        data += value.to_bytes(SIZE // 8, "big")
    return bytes(data)


def cursor_bytes():
    assert HAND[HOT_SPOT[1]][HOT_SPOT[0]] == "X", "the hot spot must be on the hand"
    xor_mask = rows_bottom_up(lambda p: 1 if p == "." else 0)  # palette: 0 black, 1 white
    and_mask = rows_bottom_up(lambda p: 1 if p == " " else 0)  # 1 keeps the screen
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor_mask) + len(and_mask), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + xor_mask + and_mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(cursor_bytes())
