"""Places the stand-in product installer's builds where the release package
URLs find them: <root>/download/<folder>/<release file> for every edition's
file name (configuration.RELEASE_FILES), one folder per kind of copy.

The builds come from a folder holding (tools/installer_standin makes them):
  kqinst-standin.exe            signed        -> download/release/
  kqinst-standin-unsigned.exe   never signed  -> download/unsigned/
  kqinst-standin-tampered.exe   signed, then bytes changed -> download/tampered/
  kqinst-standin-other-name.exe      another name, test root -> download/other-name/
  kqinst-standin-untrusted-root.exe  untrusted root          -> download/untrusted-root/
  kqinst-standin-self-signed.exe     self-signed             -> download/self-signed/

A copy is made when the target is missing or older than the build, so a
rebuilt package replaces a stale one in a root that is kept between runs.
"""

import os
import shutil

from .configuration import PACKAGE_FOLDERS, RELEASE_FILES

BUILDS = {
    "signed": "kqinst-standin.exe",
    "unsigned": "kqinst-standin-unsigned.exe",
    "tampered": "kqinst-standin-tampered.exe",
    "other-name": "kqinst-standin-other-name.exe",
    "untrusted-root": "kqinst-standin-untrusted-root.exe",
    "self-signed": "kqinst-standin-self-signed.exe",
}


def _stale(target, source):
    try:
        return os.stat(target).st_mtime_ns < os.stat(source).st_mtime_ns
    except FileNotFoundError:
        return True


def place_packages(builds_folder, root):
    """Copies every build found into the root; returns the paths written."""
    written = []
    for kind, build_name in BUILDS.items():
        source = os.path.join(builds_folder, build_name)
        if not os.path.isfile(source):
            continue
        folder = os.path.join(root, "download", PACKAGE_FOLDERS[kind])
        os.makedirs(folder, exist_ok=True)
        first = None
        for file_name in RELEASE_FILES:
            target = os.path.join(folder, file_name)
            if not _stale(target, source):
                continue
            temporary = target + ".part"
            # All names of one kind share one copy on disk when links work.
            try:
                if first is None:
                    raise OSError("first copy")
                os.link(first, temporary)
            except OSError:
                shutil.copy2(source, temporary)
            os.replace(temporary, target)
            first = first or target
            written.append(target)
    return written
