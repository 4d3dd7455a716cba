#!/usr/bin/env python3
"""Sum what each library contributes to a linked program, from a GNU ld map file.

    map_sizes.py PROGRAM.map [--by object|library] [--top N] [--sections text,rdata,...]

Each input section the map places into an allocated output section (.text,
.rdata, .data, .eh_frame, ...) counts toward the archive it came from (or the
object file, for objects on the command line). Debug sections are left out:
they are gone from the shipped, stripped program. Sizes are bytes.
"""
import argparse
import collections
import os
import re
import sys

# Output sections whose bytes reach the shipped file.
SHIPPED_SECTIONS = ("text", "data", "rdata", "eh_frame", "pdata", "xdata", "idata", "CRT", "tls")

OUTPUT_SECTION = re.compile(r"^\.(\S+)(?:\s+0x[0-9a-fA-F]+\s+0x[0-9a-fA-F]+)?\s*$")
INPUT_WITH_SIZE = re.compile(r"^ (\S+)\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(.+)$")
INPUT_NAME_ONLY = re.compile(r"^ (\S+)\s*$")
CONTINUED = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(.+)$")
ARCHIVE_MEMBER = re.compile(r"^(.*\.a)\((.*)\)$")


def contributions(map_path):
    """Yield (output section, input file, size) for each input section placed in the map."""
    in_memory_map = False
    output = None
    pending_name = None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not in_memory_map:
                in_memory_map = line.startswith("Linker script and memory map")
                continue
            match = OUTPUT_SECTION.match(line)
            if match:
                output = match.group(1)
                pending_name = None
                continue
            match = INPUT_WITH_SIZE.match(line)
            if match and not match.group(1).startswith("*"):
                yield output, match.group(4).strip(), int(match.group(3), 16)
                pending_name = None
                continue
            match = INPUT_NAME_ONLY.match(line)
            if match and not match.group(1).startswith("*"):
                pending_name = match.group(1)
                continue
            match = CONTINUED.match(line)
            if match and pending_name is not None:
                yield output, match.group(3).strip(), int(match.group(2), 16)
            pending_name = None


def owner(input_file, by):
    match = ARCHIVE_MEMBER.match(input_file)
    if match:
        library = os.path.basename(match.group(1))
        return library if by == "library" else f"{library}({match.group(2)})"
    return os.path.basename(input_file)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("map")
    parser.add_argument("--by", choices=("library", "object"), default="library")
    parser.add_argument("--top", type=int, default=0, help="print only the N largest rows")
    parser.add_argument("--sections", default=",".join(SHIPPED_SECTIONS),
                        help="comma-separated output sections to count (without the dot)")
    args = parser.parse_args()
    wanted = set(args.sections.split(","))

    totals = collections.defaultdict(collections.Counter)
    for section, input_file, size in contributions(args.map):
        if section in wanted and size:
            totals[owner(input_file, args.by)][section] += size
    if not totals:
        sys.exit(f"{args.map}: no input sections found (not a GNU ld map file?)")

    rows = sorted(totals.items(), key=lambda item: -sum(item[1].values()))
    if args.top:
        rows = rows[:args.top]
    columns = [s for s in SHIPPED_SECTIONS if s in wanted and any(c[s] for _, c in rows)]
    print(f"{'bytes':>10} " + " ".join(f"{'.' + c:>10}" for c in columns) + "  owner")
    for name, counter in rows:
        print(f"{sum(counter.values()):>10} " + " ".join(f"{counter[c]:>10}" for c in columns) + f"  {name}")
    grand = sum(sum(c.values()) for c in totals.values())
    print(f"{grand:>10}  total of {len(totals)} owners")


if __name__ == "__main__":
    main()
