#!/usr/bin/env python3
"""png_check.py FILE: a 1920x1080 PNG whose four corners show the table picture, not the
plain table colour that the program paints when it found no artwork."""
import struct
import sys
import zlib

STAND_IN = (0x16, 0x16, 0x22)  # the plain table colour, red green blue


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"unexpected PNG kind: depth {depth}, colour type {colour}")
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def main():
    try:
        width, height, pixel = read_png(sys.argv[1])
    except (OSError, ValueError, zlib.error, TypeError, struct.error) as error:
        print(f"FAILED: {sys.argv[1]}: {error}")
        return 1
    if (width, height) != (1920, 1080):
        print(f"FAILED: {sys.argv[1]} is {width}x{height}, not 1920x1080")
        return 1
    plain = [(x, y) for x, y in ((0, 0), (1919, 0), (0, 1079), (1919, 1079)) if pixel(x, y) == STAND_IN]
    if plain:
        print(f"FAILED: {sys.argv[1]} shows the plain table colour at {plain}: no artwork was found")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
