"""Helpers for the scripts that print corpus jobs, one line per producer run.

A line is "SECONDS<TAB>OUTPUT...<TAB>COMMAND" (see run_job.sh). The lines are
written in Python because a shell loop that quotes with a subshell per word
costs minutes on a loaded machine.
"""
import re
import shlex
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent


def job(seconds, outputs, command):
    """Prints one job; outputs are paths without blanks, command a shell line."""
    if isinstance(outputs, (str, Path)):
        outputs = [outputs]
    print(f"{seconds}\t{' '.join(str(o) for o in outputs)}\t{command}")


def shell(*words):
    """A shell line running the given words, each quoted."""
    return " ".join(shlex.quote(str(word)) for word in words)


def in_folder(folder, command):
    """Runs command in folder: producers that write their input's path into the file
    (fig2dev, tiff2bw, tiffdither) then write the same bytes whatever the work folder."""
    return f"cd {shlex.quote(str(folder))} && {command}"


def safe_name(relative_path):
    """A file name of letters, digits, '-', '_' and '.', one level deep."""
    return re.sub(r"[^A-Za-z0-9._-]", "_", str(relative_path).replace("/", "-").replace(" ", "-"))


def folders(root, *names):
    """Creates root/name for each name and returns them in order."""
    made = [Path(root) / name for name in names]
    for folder in made:
        folder.mkdir(parents=True, exist_ok=True)
    return made


def arguments():
    """The script's arguments as paths (WORK OUT [more])."""
    return [Path(argument) if index < 2 else argument for index, argument in enumerate(sys.argv[1:])]
