#!/usr/bin/env python3
"""Writes a copy of a TrueType font under a family name no system has.

The tests install a font through Swaplet; a font whose family the system
already loaded cannot be removed again afterwards, so the copy gets names of
its own. Names are replaced by ones of the same length, so only checksums
change.

usage: make_test_font.py SOURCE.ttf OUTPUT.ttf
"""
import struct
import sys

RENAMES = [("DejaVu Sans", "Swaplet Fnt"), ("DejaVuSans", "SwapletFnt")]


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def main(source, output):
    font = bytearray(open(source, "rb").read())
    tables = {}
    count = struct.unpack_from(">H", font, 4)[0]
    for i in range(count):
        entry = 12 + 16 * i
        tag, _, offset, length = struct.unpack_from(">4sIII", font, entry)
        tables[tag] = (entry, offset, length)

    entry, offset, length = tables[b"name"]
    name = bytes(font[offset:offset + length])
    for old, new in RENAMES:
        for encoding in ("utf-16-be", "latin-1"):
            name = name.replace(old.encode(encoding), new.encode(encoding))
    font[offset:offset + length] = name
    struct.pack_into(">I", font, entry + 4, checksum(name))

    _, head, _ = tables[b"head"]
    struct.pack_into(">I", font, head + 8, 0)
    struct.pack_into(">I", font, head + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    open(output, "wb").write(font)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
