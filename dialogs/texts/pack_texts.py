#!/usr/bin/env python3
"""Packs the string tables of the language files into the program's text
resource.

  pack_texts.py texts.rc OUTPUT

texts.rc names the language files (#include "NN_language.rc"); each holds a
STRINGTABLE of `ID "text"` lines in UTF-8. The table is every text in id
order, each as a little-endian 16-bit id, a 16-bit byte count and the text in
UTF-8: about half the bytes of the same texts in a UTF-16 string table, as
the texts are mostly Latin letters. The output is the table's size (32 bits,
little-endian) followed by the table compressed in the LZNT1 format, which
Windows expands itself (RtlDecompressBuffer): half as much again. The
program expands it once at start-up.
"""
import os
import re
import struct
import sys

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "\\": "\\", '"': '"'}


def fail(where, message):
    raise SystemExit(f"{where}: {message}")


def unescape(body, where):
    """The text of a resource-script string: "" is a quotation mark, \\x an escape."""
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == '"':
            if body[i + 1:i + 2] != '"':
                fail(where, "a lone quotation mark inside the text")
            out.append('"')
            i += 2
        elif c == "\\":
            escape = body[i + 1:i + 2]
            if escape not in ESCAPES:
                fail(where, f"unsupported escape \\{escape}")
            out.append(ESCAPES[escape])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def language_files(list_file):
    folder = os.path.dirname(list_file)
    with open(list_file, encoding="utf-8") as f:
        for line in f:
            included = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if included:
                yield os.path.join(folder, included.group(1))


def texts_of(path):
    texts = {}
    in_table = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            where = f"{path}:{number}"
            stripped = line.strip()
            if stripped == "STRINGTABLE":
                in_table = True
            elif stripped == "END":
                in_table = False
            elif in_table and stripped and stripped != "BEGIN" and not stripped.startswith("//"):
                entry = re.match(r'^(\d+)\s*,?\s*"(.*)"$', stripped)
                if not entry:
                    fail(where, "not an ID \"text\" line")
                texts[int(entry.group(1))] = (unescape(entry.group(2), where), where)
    return texts


CHUNK = 4096


def lznt1_chunk(data):
    """One LZNT1 chunk (at most 4096 bytes): groups of a flag byte and eight
    items, each a literal byte (flag bit 0) or a 16-bit copy (flag bit 1) of
    an earlier stretch of the chunk, its displacement and length sharing the
    16 bits by how far into the chunk it stands."""
    out = bytearray()
    recent = {}  # three bytes -> where they started, latest last
    position = 0
    while position < len(data):
        flag_at = len(out)
        out.append(0)
        for bit in range(8):
            if position >= len(data):
                break
            displacement_bits = min(12, max(4, (position - 1).bit_length()))
            length_bits = 16 - displacement_bits
            longest = min((1 << length_bits) + 2, len(data) - position)
            best_length, best_from = 0, 0
            for start in reversed(recent.get(bytes(data[position:position + 3]), [])[-64:]):
                if position - start > 1 << displacement_bits:
                    break
                length = 0
                while length < longest and data[start + length] == data[position + length]:
                    length += 1
                if length > best_length:
                    best_length, best_from = length, start
            step = best_length if best_length >= 3 else 1
            if step > 1:
                out[flag_at] |= 1 << bit
                code = (position - best_from - 1) << length_bits | (best_length - 3)
                out += struct.pack("<H", code)
            else:
                out.append(data[position])
            for at in range(position, position + step):
                recent.setdefault(bytes(data[at:at + 3]), []).append(at)
            position += step
    return out


def lznt1(data):
    packed = bytearray()
    for at in range(0, len(data), CHUNK):
        chunk = data[at:at + CHUNK]
        body = lznt1_chunk(chunk)
        if len(body) < len(chunk):
            packed += struct.pack("<H", 0xB000 | (len(body) - 1)) + body
        else:  # stored as it is; only a full chunk may be
            if len(chunk) != CHUNK:
                raise SystemExit("pack_texts: the last chunk does not compress")
            packed += struct.pack("<H", 0x3000 | (len(chunk) - 1)) + chunk
    return packed + b"\0\0"


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    list_file, output = sys.argv[1:]
    table = {}
    for path in language_files(list_file):
        for key, (text, where) in texts_of(path).items():
            if key in table:
                fail(where, f"id {key} also at {table[key][1]}")
            if key > 0xFFFF:
                fail(where, f"id {key} above 65535")
            table[key] = (text, where)
    packed = bytearray()
    for key in sorted(table):
        text, where = table[key]
        data = text.encode("utf-8")
        if len(data) > 0xFFFF:
            fail(where, "text longer than 65535 bytes")
        packed += struct.pack("<HH", key, len(data)) + data
    with open(output + ".tmp", "wb") as f:
        f.write(struct.pack("<I", len(packed)) + lznt1(bytes(packed)))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
