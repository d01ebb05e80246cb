#!/usr/bin/env python3
"""Packs a resource the way the program unpacks it (utils/inflate.h,
UnpackBytes): the size, 32 bits little-endian, then the bytes as a raw
deflate stream.

  pack_bytes.py INPUT OUTPUT
"""
import os
import struct
import sys
import zlib


def pack(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return struct.pack("<I", len(data)) + compressor.compress(data) + compressor.flush()


def write_packed(data, output):
    with open(output + ".tmp", "wb") as f:
        f.write(pack(data))
    os.replace(output + ".tmp", output)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as f:
        write_packed(f.read(), sys.argv[2])


if __name__ == "__main__":
    main()
