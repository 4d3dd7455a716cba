#!/usr/bin/python3
"""Packs the skin into one 7z archive.

    pack_skin.py SKIN_DIR IMAGE_DIR ARCHIVE 7Z_PROGRAM

The archive holds the layouts, multi_language.tsv and language/ from SKIN_DIR (CMakeLists.txt
excluded) and every drawn image from IMAGE_DIR, with '/' separated paths relative to the skin root.
ARCHIVE + ".files" lists the packed paths, one a line.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = {"CMakeLists.txt"}


def main():
    skin_dir, image_dir, archive, seven_zip = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="skin-stage-") as stage:
        packed = []
        for source in (skin_dir, image_dir):
            for folder, _, files in os.walk(source):
                for file in files:
                    if file in SKIPPED:
                        continue
                    relative = os.path.relpath(os.path.join(folder, file), source)
                    target = os.path.join(stage, relative)
                    if os.path.exists(target):
                        sys.exit(f"pack_skin: '{relative}' exists both in the sources and among the drawn images")
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copyfile(os.path.join(folder, file), target)
                    packed.append(relative.replace(os.sep, "/"))
        partial = archive + ".part"
        if os.path.exists(partial):
            os.remove(partial)
        subprocess.run([seven_zip, "a", "-t7z", "-mx=9", "-bd", "-bso0", os.path.abspath(partial), "."],
                       cwd=stage, check=True)
        os.replace(partial, archive)
    with open(archive + ".files", "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in sorted(packed)))


if __name__ == "__main__":
    main()
