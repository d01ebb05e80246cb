#!/usr/bin/env python3
"""Packs the string tables of the language files into the program's text
resource.

  pack_texts.py texts.rc OUTPUT

texts.rc names the language files (#include "NN_language.rc"); each holds a
STRINGTABLE of `ID "text"` lines in UTF-8. The table is every text in id
order, each as a little-endian 16-bit id, a 16-bit byte count and the text in
UTF-8: about half the bytes of the same texts in a UTF-16 string table, as
the texts are mostly Latin letters. The output is the table packed as every
packed resource is (utils/pack_bytes.py: its size, then raw deflate), 40 % of
the table; the program expands it once at start-up.
"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "utils"))
from pack_bytes import write_packed  # noqa: E402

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
    write_packed(bytes(packed), output)


if __name__ == "__main__":
    main()
