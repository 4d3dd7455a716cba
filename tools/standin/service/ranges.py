"""The Range request header, for a single byte range.

Shared by the stand-in service and the download benchmark's server, so that
both read and answer ranges alike.

parse_range answers one of:
  None                 serve the whole body (no header, another unit, several
                       ranges, or syntax the server may ignore)
  UNSATISFIABLE        answer 416 with "Content-Range: bytes */<size>"
  (first, last)        answer 206 with those inclusive offsets

A range whose first byte lies after its last is answered 416 like nginx does,
not ignored: a downloader that resumes a part file larger than its range sends
exactly that and must see a failure, not the whole file.
"""

import re

UNSATISFIABLE = "unsatisfiable"

_SPEC = re.compile(r"^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$", re.IGNORECASE)


def parse_range(header, size):
    if header is None:
        return None
    match = _SPEC.match(header)
    if match is None:
        return None
    first_text, last_text = match.groups()
    if not first_text and not last_text:
        return None
    if not first_text:
        suffix = int(last_text)
        if suffix == 0 or size == 0:
            return UNSATISFIABLE
        return (max(0, size - suffix), size - 1)
    first = int(first_text)
    last = int(last_text) if last_text else size - 1
    if first >= size or first > last:
        return UNSATISFIABLE
    return (first, min(last, size - 1))


def send_unsatisfiable(handler, size):
    """The whole 416 reply to a range outside a body of `size` bytes."""
    handler.send_response(416)
    handler.send_header("Content-Range", "bytes */%d" % size)
    handler.send_header("Content-Length", "0")
    handler.end_headers()


def content_range(first, last, size):
    """The Content-Range value of a 206 reply with inclusive offsets."""
    return "bytes %d-%d/%d" % (first, last, size)
