#!/usr/bin/env python3
"""Build steps of the stand-in installer package (run by CMake):

  package_copies.py padding OUT SIZE   SIZE bytes of filler for the padding
                                       resource, starting with MARKER
  package_copies.py tamper IN OUT      OUT := IN with bytes changed after the
                                       marker (inside the signed content)
"""

import os
import sys

MARKER = b"VANTOR-STANDIN-PADDING"
TAMPER_OFFSET = 4096  # bytes after the marker


def padding(path, size):
    # Not zeros: a run of zeros is what an unwritten region looks like, and a
    # changed byte in it should be unmistakable.
    body = MARKER + bytes((i * 7 + 13) & 0xFF for i in range(size - len(MARKER)))
    write_whole(path, body)


def tamper(source, target):
    with open(source, "rb") as stream:
        data = bytearray(stream.read())
    at = data.find(MARKER)
    if at < 0 or at + TAMPER_OFFSET + 4 > len(data):
        sys.exit("tamper: no padding marker in %s" % source)
    for k in range(4):
        data[at + TAMPER_OFFSET + k] ^= 0xA5
    write_whole(target, bytes(data))


def write_whole(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as stream:
        stream.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) == 4 and argv[1] == "padding":
        padding(argv[2], int(argv[3]))
    elif len(argv) == 4 and argv[1] == "tamper":
        tamper(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
