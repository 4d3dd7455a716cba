"""Transfers that never end on their own, for clients that must end them:

  redirect-loop      302 to the same path again, without end (each hop adds
                     to a "hop" query value, so no two Locations are equal)
  endless            200 without Content-Length and a body that goes on until
                     the client hangs up
  endless-declared   the same with a Content-Length of 1 TiB
  redirect-endless   302 to the path without this fault, with a Content-Length
                     of 1 TiB and a body that goes on like endless-declared

They are fault modes of content paths (/fault/endless/gen/...), of the
per-token services (/t/<token>/fault/redirect-loop/kq/tarvelex) and reply
modes of the configuration settings (config=endless); the package kind
"redirect-loop" names a package URL that loops.

A client that keeps the connection but stops reading holds one server thread
until the socket time-out; the server gives up on its own after
MAX_ENDLESS_SECONDS in any case.
"""

import re
import time

MODES = ("redirect-loop", "endless", "endless-declared", "redirect-endless")
DECLARED_BYTES = 1 << 40
MAX_ENDLESS_SECONDS = 600
_CHUNK = b"stand-in endless reply\n" * 2800  # about 64 KiB
_HOP = re.compile(r"([?&])hop=(\d+)")


def next_hop(path):
    """`path` with its "hop" query value one higher (1 when it has none)."""
    found = _HOP.search(path)
    if found is None:
        return path + ("&" if "?" in path else "?") + "hop=1"
    return path[:found.start()] + "%shop=%d" % (found.group(1), int(found.group(2)) + 1) + path[found.end():]


def answer(handler, mode):
    """Answers the handler's request the way `mode` says."""
    if mode == "redirect-loop":
        handler.send_response(302)
        handler.send_header("Location", next_hop(handler.path))
        handler.send_header("Content-Length", "0")
        handler.end_headers()
        return
    if mode == "redirect-endless":
        handler.send_response(302)
        handler.send_header("Location", handler.path.replace("/fault/redirect-endless", "", 1))
    else:
        handler.send_response(200)
    handler.send_header("Content-Type", "application/octet-stream")
    if mode in ("endless-declared", "redirect-endless"):
        handler.send_header("Content-Length", str(DECLARED_BYTES))
    handler.send_header("Connection", "close")
    handler.close_connection = True
    handler.end_headers()
    if handler.command == "HEAD":
        return
    ends = time.monotonic() + MAX_ENDLESS_SECONDS
    while time.monotonic() < ends:
        handler.wfile.write(_CHUNK)
