#!/usr/bin/env python3
"""Size report of a Windows program: total, sections, resources, and what each
part of the program and each runtime library adds (from the linker's map).

  size_report.py PROGRAM.exe [--map PROGRAM.exe.map] [--budget BYTES] [--top N]
                 [--parts-map OTHER.exe.map]

The sections and resources are read from the file itself. The map (written by
-Wl,-Map) gives each input section's origin: each runtime library by name, and
the project's own code by subsystem folder, or as one whole when link-time
optimisation has merged it; the map of the same code linked without that
optimisation (--parts-map) then tells the subsystems apart.
"""
import argparse
import collections
import os
import re
import struct
import sys

RESOURCE_KINDS = {1: "cursor", 2: "bitmap", 3: "icon image", 4: "menu", 5: "dialog", 6: "string table",
                  10: "data", 12: "cursor group", 14: "icon group", 16: "version", 24: "manifest"}


def kb(n):
    return f"{n:9,d} B {n / 1024:7.1f} KB"


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise SystemExit(f"{path}: not a PE file")
        count = struct.unpack_from("<H", d, pe + 6)[0]
        optional_size = struct.unpack_from("<H", d, pe + 20)[0]
        table = pe + 24 + optional_size
        self.sections = []
        for i in range(count):
            raw = d[table + 40 * i:table + 40 * (i + 1)]
            name = raw[:8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", raw, 8)
            self.sections.append((name, virtual_size, address, raw_size, raw_offset))

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return s
        return None

    def resources(self):
        """(kind, name, language, size) of every resource."""
        rsrc = self.section(".rsrc")
        if not rsrc:
            return []
        _, _, base_rva, _, offset = rsrc
        d = self.data

        def label(entry_name):
            if entry_name & 0x80000000:
                at = offset + (entry_name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", d, at)[0]
                return d[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return entry_name

        def entries(at):
            named, numbered = struct.unpack_from("<HH", d, offset + at + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", d, offset + at + 16 + 8 * i)

        found = []
        for kind, kind_at in entries(0):
            for name, name_at in entries(kind_at & 0x7FFFFFFF):
                for language, data_at in entries(name_at & 0x7FFFFFFF):
                    size = struct.unpack_from("<I", d, offset + data_at + 4)[0]
                    found.append((label(kind), label(name), language, size))
        return found


def kind_name(kind):
    return RESOURCE_KINDS.get(kind, str(kind)) if isinstance(kind, int) else f'"{kind}"'


def resource_name(kind, name):
    if kind == 6 and isinstance(name, int):  # block n holds string ids 16(n-1) to 16n-1
        return f"ids {(name - 1) * 16}-{name * 16 - 1}"
    return str(name)


# Origins of input sections in the map.
# Link-time optimisation merges the project's own code into units of its own.
OPTIMISED_AS_A_WHOLE = "own code, optimised as a whole"
SUBSYSTEMS = ("shell", "engine", "http", "thread", "utils", "dialogs", "swaplet", "capi")


def subsystem_of_library(name):
    """The subsystem folder of one of the project's libraries (trevalle_ui is the dialogs' window layer,
    trevalle_updater the result of a run that the C API and the unattended mode share)."""
    return name if name in SUBSYSTEMS else {"ui": "dialogs", "updater": "capi"}.get(name, name)


def origin_of(path):
    archive = re.match(r"(.*/)?lib([^/]+)\.a\((.*)\)$", path)
    if archive:
        library = archive.group(2)
        own = re.match(r"trevalle_([a-z]+)", library)
        if own:
            return subsystem_of_library(own.group(1))
        if library == "pthread":
            return "libwinpthread"
        if library.startswith("lib"):
            return library  # libstdc++ is "libstdc++.a": keep its usual name
        return "lib" + library
    for subsystem in SUBSYSTEMS:
        if re.search(rf"(^|/){subsystem}/", path):
            return subsystem
    base = os.path.basename(path)
    if ".ltrans" in base:
        return OPTIMISED_AS_A_WHOLE
    if base.endswith(".o"):
        return "startup objects"
    return base


def map_contributions(map_path):
    """{output section: {origin: bytes}} and {origin: {object file: bytes}} from an ld map."""
    by_section = collections.defaultdict(collections.Counter)
    named = collections.defaultdict(collections.Counter)
    output = None
    pending = None
    started = False
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            head = re.match(r"^(\.[\w$.]+)\s", line + " ")
            if head and not line.startswith(" "):
                output = head.group(1)
                pending = None
                continue
            full = re.match(r"^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if full:
                name, address, size, path = full.groups()
            else:
                alone = re.match(r"^ (\.\S+)$", line)
                if alone:
                    pending = alone.group(1)
                    continue
                rest = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
                if not (rest and pending):
                    pending = None
                    continue
                name, (address, size, path) = pending, rest.groups()
            pending = None
            size = int(size, 16)
            if not output or not size or int(address, 16) == 0 or name == "*fill*":
                continue
            origin = origin_of(path.strip())
            by_section[output][origin] += size
            member = re.search(r"\(([^()]*)\)$", path.strip())
            named[origin][member.group(1) if member else os.path.basename(path)] += size
    return by_section, named


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--map")
    parser.add_argument("--budget", type=int)
    parser.add_argument("--top", type=int, default=12)
    parser.add_argument("--parts-map", help="map of the same program linked without link-time optimisation, "
                        "for what each subsystem's code weighs before it")
    args = parser.parse_args()

    pe = PeFile(args.program)
    total = len(pe.data)
    print(f"{os.path.basename(args.program)}: {kb(total)}", end="")
    if args.budget:
        verdict = "within" if total <= args.budget else "OVER"
        print(f"  ({verdict} the budget of {args.budget:,d} B, {args.budget - total:+,d} B)", end="")
    print()

    print("\nSections (bytes in the file):")
    for name, virtual_size, _, raw_size, _ in pe.sections:
        print(f"  {name:10s} {kb(raw_size)}   (in memory {virtual_size:,d} B)")
    headers = total - sum(s[3] for s in pe.sections)
    print(f"  {'headers':10s} {kb(headers)}")

    resources = pe.resources()
    if resources:
        print("\nResources by kind:")
        kinds = collections.Counter()
        for kind, _, _, size in resources:
            kinds[kind_name(kind)] += size
        for kind, size in kinds.most_common():
            print(f"  {kind:14s} {kb(size)}")
        print("\nResources by name (largest first; string tables as one):")
        items = collections.Counter()
        for kind, name, _, size in resources:
            key = f"{kind_name(kind)} (all blocks)" if kind == 6 else f"{kind_name(kind)} {resource_name(kind, name)}"
            items[key] += size
        for key, size in items.most_common():
            print(f"  {key:34s} {kb(size)}")

    if args.map and os.path.exists(args.map):
        by_section, named = map_contributions(args.map)
        print("\nFrom the linker's map, by origin (bytes before section alignment):")
        origins = collections.Counter()
        for output, counts in by_section.items():
            if output in (".text", ".rdata", ".data", ".eh_frame", ".pdata", ".xdata", ".tls", ".CRT"):
                origins.update(counts)
        interesting = [".text", ".rdata", ".eh_frame", ".pdata", ".xdata", ".data"]
        present = [s for s in interesting if s in by_section]
        print(f"  {'origin':34s} {'total':>9s} " + " ".join(f"{s:>9s}" for s in present))
        for origin, size in origins.most_common():
            if size <= 0:
                continue
            cells = " ".join(f"{by_section[s].get(origin, 0):9,d}" for s in present)
            print(f"  {origin:34s} {size:9,d} {cells}")
        print(f"\nLargest members of the runtime libraries (top {args.top}):")
        runtime = collections.Counter()
        for origin, names in named.items():
            if origin.startswith("lib") and not origin.startswith("libtrevalle"):
                for name, size in names.items():
                    runtime[f"{origin}: {name}"] += size
        for name, size in runtime.most_common(args.top):
            print(f"  {size:9,d}  {name[:100]}")

    if args.parts_map and os.path.exists(args.parts_map):
        by_section, _ = map_contributions(args.parts_map)
        print("\nThe project's own code by subsystem, linked without link-time optimisation:")
        parts = collections.Counter()
        for output in (".text", ".rdata", ".data", ".eh_frame"):
            for origin, size in by_section.get(output, {}).items():
                if origin in SUBSYSTEMS:
                    parts[origin] += size
        for origin, size in parts.most_common():
            print(f"  {origin:34s} {size:9,d}")


if __name__ == "__main__":
    sys.exit(main())
