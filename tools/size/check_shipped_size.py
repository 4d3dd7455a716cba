#!/usr/bin/env python3
"""Checks the installer program as it ships: stripped, and no larger than its ceiling.

    check_shipped_size.py [--program PATH CEILING]... [--if-built PATH CEILING]...

A --program must exist; an --if-built program is checked when it has been built
and named as missing otherwise. For each program it prints its size, the
headroom below the ceiling and, when the link map (the program's target name
and ".map", beside it) is there, what each library adds. Exits 1 when a
program is missing, carries symbols or debug sections, or is over its ceiling.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import map_sizes  # noqa: E402

MAP_NAME = "vantor_installer.map"
TOP_LIBRARIES = 12


def section_names(f, head, first, count, string_table):
    for i in range(count):
        entry = first + 40 * i
        raw = head[entry:entry + 8].rstrip(b"\0").decode("latin-1")
        # Names longer than eight characters (.eh_frame, .debug_info, ...)
        # live in the string table after the symbols and show here as "/offset".
        if raw.startswith("/") and raw[1:].isdigit() and string_table:
            f.seek(string_table + int(raw[1:]))
            raw = f.read(64).split(b"\0")[0].decode("latin-1")
        yield raw


def pe_problems(path):
    """What keeps the file from being a stripped PE image; empty when nothing does."""
    with open(path, "rb") as f:
        head = f.read(4096)
        if len(head) < 0x40 or head[:2] != b"MZ":
            return ["not a PE image (no MZ header)"]
        pe = struct.unpack_from("<I", head, 0x3C)[0]
        if pe + 24 > len(head) or head[pe:pe + 4] != b"PE\0\0":
            return ["not a PE image (no PE header)"]
        sections, symbol_table, symbols, optional_size = struct.unpack_from("<HxxxxIIH", head, pe + 6)
        first = pe + 24 + optional_size
        if first + 40 * sections > len(head):
            return ["section table runs past the headers"]
        problems = []
        if symbols:
            problems.append(f"carries a symbol table ({symbols} symbols)")
        string_table = symbol_table + 18 * symbols if symbol_table else 0
        for name in section_names(f, head, first, sections, string_table):
            if name.startswith(".debug") or name.startswith(".zdebug") or name.startswith(".stab"):
                problems.append(f"carries section {name}")
    return problems


def library_table(map_path):
    totals = {}
    for section, input_file, size in map_sizes.contributions(map_path):
        if section in map_sizes.SHIPPED_SECTIONS and size:
            owner = map_sizes.owner(input_file, "library")
            totals[owner] = totals.get(owner, 0) + size
    rows = sorted(totals.items(), key=lambda item: -item[1])[:TOP_LIBRARIES]
    return [f"  {size:>10}  {name}" for name, size in rows]


def check(path, ceiling, required):
    if not os.path.isfile(path):
        print(f"{path}: not built")
        return not required
    size = os.path.getsize(path)
    problems = pe_problems(path)
    if size > ceiling:
        problems.append(f"{size - ceiling} bytes over the ceiling")
    print(f"{path}: {size} bytes, ceiling {ceiling}, headroom {ceiling - size}")
    map_path = os.path.join(os.path.dirname(path), MAP_NAME)
    if os.path.isfile(map_path):
        print("  bytes each library adds (link map, largest first):")
        print("\n".join(library_table(map_path)))
    for problem in problems:
        print(f"  FAILED: {problem}")
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", nargs=2, action="append", default=[], metavar=("PATH", "CEILING"))
    parser.add_argument("--if-built", nargs=2, action="append", default=[], metavar=("PATH", "CEILING"))
    args = parser.parse_args()
    if not args.program and not args.if_built:
        parser.error("name at least one program")
    results = [check(path, int(ceiling), True) for path, ceiling in args.program]
    results += [check(path, int(ceiling), False) for path, ceiling in args.if_built]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
