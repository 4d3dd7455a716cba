#!/usr/bin/env python3
"""Joins the decode_report lines of several builds into one table and a summary.

Usage: compare_report.py TABLE_OUT SECONDS_TAKEN BASE LABEL=DIR... 

Each DIR holds LABEL.*.tsv files (run_decodes.sh). The last build is the one
compared with each of the others. The full table (markdown) goes to
TABLE_OUT, the summary to stdout.
"""
import glob
import os
import sys

# A pair where both sides stay under these is left out of the slower and
# heavier lists: Wine's process clock ticks coarsely, and a process's own
# start-up commits tens of MiB.
QUIET_CPU_MS = 100
QUIET_PEAK_MIB = 64
TIMES = 2.0

FIELDS = ("verdict", "picture", "hash", "cpu", "peak")


def unix_path(windows_path):
    if windows_path[:2].upper() == "Z:":
        return windows_path[2:].replace("\\", "/")
    return windows_path


def read_build(label, folder, base):
    rows = {}
    for name in sorted(glob.glob(os.path.join(folder, label + ".*.tsv"))):
        with open(name, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                parts = line.rstrip("\n").split("\t")
                if len(parts) != 7:
                    continue
                path = unix_path(parts[0])
                shown = os.path.relpath(path, base) if path.startswith(base + "/") else path
                rows[(shown, parts[1])] = dict(zip(FIELDS, parts[2:]))
    return rows


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def cell(text):
    return text.replace("|", "\\|")


def markdown(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(cell(str(value)) for value in row) + " |" for row in rows]
    return "\n".join(out)


def grown(old, new, quiet):
    before, after = number(old), number(new)
    if before is None or after is None or (before < quiet and after < quiet):
        return False
    return after > TIMES * max(before, 1.0)


def main():
    table_out, seconds, base = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    builds = [argument.split("=", 1) for argument in sys.argv[4:]]
    labels = [label for label, _ in builds]
    results = {label: read_build(label, folder, base) for label, folder in builds}
    keys = sorted(set().union(*(set(rows) for rows in results.values())))
    missing = dict(verdict="no report", picture="-", hash="-", cpu="-", peak="-")

    header = ["file", "mode"]
    for label in labels:
        header += [f"{label} verdict", f"{label} picture", f"{label} hash", f"{label} CPU ms",
                   f"{label} peak MiB"]
    table = []
    for key in keys:
        row = list(key)
        for label in labels:
            entry = results[label].get(key, missing)
            row += [entry[field] for field in FIELDS]
        table.append(row)
    with open(table_out, "w", encoding="utf-8") as out:
        out.write(markdown(header, table) + "\n")

    current = labels[-1]
    print(f"Decoded {len(keys)} file/mode pairs with {len(labels)} builds ({', '.join(labels)}) "
          f"in {seconds} s; full table: {table_out}\n")
    totals = []
    for label in labels:
        rows = results[label]
        ok = sum(1 for entry in rows.values() if entry["verdict"] == "ok")
        cpu = sum(number(entry["cpu"]) or 0 for entry in rows.values())
        totals.append([label, len(rows), ok, len(rows) - ok, f"{cpu / 1000:.1f}"])
    print(markdown(["build", "lines", "ok", "refused or failed", "CPU s"], totals) + "\n")

    for reference in labels[:-1]:
        old_rows, new_rows = results[reference], results[current]
        verdicts, pictures, slower, heavier = [], [], [], []
        for key in keys:
            old, new = old_rows.get(key, missing), new_rows.get(key, missing)
            name = list(key)
            if old["verdict"] != new["verdict"]:
                verdicts.append(name + [old["verdict"], new["verdict"]])
            elif old["verdict"] == "ok" and (old["hash"], old["picture"]) != (new["hash"], new["picture"]):
                pictures.append(name + [f'{old["picture"]} {old["hash"]}', f'{new["picture"]} {new["hash"]}'])
            if grown(old["cpu"], new["cpu"], QUIET_CPU_MS):
                slower.append(name + [old["cpu"], new["cpu"]])
            if grown(old["peak"], new["peak"], QUIET_PEAK_MIB):
                heavier.append(name + [old["peak"], new["peak"]])
        print(f"### {reference} -> {current}\n")
        sections = [
            ("Verdict changed", verdicts, "verdict"),
            ("Picture changed", pictures, "picture, hash"),
            (f"More than {TIMES:g}x slower (CPU ms; pairs both under {QUIET_CPU_MS} ms left out)", slower, "CPU ms"),
            (f"More than {TIMES:g}x heavier (peak MiB; pairs both under {QUIET_PEAK_MIB} MiB left out)", heavier,
             "peak MiB"),
        ]
        for title, rows, what in sections:
            print(f"{title}: {len(rows)}\n")
            if rows:
                print(markdown(["file", "mode", f"{reference} {what}", f"{current} {what}"], rows) + "\n")


if __name__ == "__main__":
    main()
