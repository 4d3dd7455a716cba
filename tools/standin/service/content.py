"""Answers GET and HEAD for one byte source, with ranges and fault effects."""

import socket
import struct
import time

from . import ranges
from .faults import Effects

_FAULT_TEXT = "stand-in fault: status %d\n"


def send_status_fault(handler, code, head_only):
    body = (_FAULT_TEXT % code).encode("ascii")
    no_body = head_only or code < 200 or code in (204, 304)
    handler.send_response(code)
    handler.send_header("Content-Type", "text/plain; charset=utf-8")
    handler.send_header("Content-Length", "0" if code in (204, 304) else str(len(body)))
    handler.end_headers()
    if not no_body:
        handler.wfile.write(body)


class _Pacer:
    """Holds a transfer to `rate` bytes per second from its first byte on."""

    def __init__(self, rate):
        self.rate = rate
        self.started = time.monotonic()
        self.sent = 0

    def piece_size(self):
        # Small pieces at low rates, so the pace is even rather than bursty.
        return max(1, min(64 * 1024, self.rate // 20))

    def account(self, count):
        self.sent += count
        ahead = self.sent / self.rate - (time.monotonic() - self.started)
        if ahead > 0:
            time.sleep(ahead)


def _chunk_frame(data):
    """One chunk of the chunked transfer coding; nothing for no data, whose
    empty chunk would end the body."""
    return b"%x\r\n" % len(data) + data + b"\r\n" if data else b""


def _write_body(handler, source, first, length, rate, chunked):
    pacer = _Pacer(rate) if rate else None
    write = (lambda data: handler.wfile.write(_chunk_frame(data))) if chunked else handler.wfile.write
    for chunk in source.chunks(first, length):
        if pacer is None:
            write(chunk)
            continue
        step = pacer.piece_size()
        for start in range(0, len(chunk), step):
            piece = chunk[start:start + step]
            write(piece)
            pacer.account(len(piece))


def reset_connection(handler):
    """Closes the connection with a TCP reset instead of an orderly close."""
    handler.close_connection = True
    connection = handler.connection
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    # The read file holds a reference that would defer the real close.
    handler.rfile.close()
    connection.close()


def send_redirect(handler, location):
    """307, so that a POST or PUT is repeated as it was."""
    handler.send_response(307)
    handler.send_header("Location", location)
    handler.send_header("Content-Length", "0")
    # A request body we did not read must not be taken for the next request.
    handler.send_header("Connection", "close")
    handler.close_connection = True
    handler.end_headers()


def serve_source(handler, source, effects=None, head_only=False):
    effects = effects or Effects()
    if effects.delay_ms:
        time.sleep(effects.delay_ms / 1000.0)
    if effects.hang_up:
        reset_connection(handler)
        return
    if effects.status is not None:
        send_status_fault(handler, effects.status, head_only)
        return

    size = source.size
    wanted = None if effects.ignore_range else ranges.parse_range(handler.headers.get("Range"), size)
    if wanted == ranges.UNSATISFIABLE:
        ranges.send_unsatisfiable(handler, size)
        return

    if wanted is None:
        status, first, length = 200, 0, size
    else:
        status, first, length = 206, wanted[0], wanted[1] - wanted[0] + 1

    handler.send_response(status)
    handler.send_header("Content-Type", source.content_type)
    if head_only and effects.announced_length is not None:
        handler.send_header("Content-Length", str(effects.announced_length))
    elif effects.chunked:
        handler.send_header("Transfer-Encoding", "chunked")
    elif not effects.no_length:
        handler.send_header("Content-Length", str(max(0, length + effects.length_delta)))
    handler.send_header("Accept-Ranges", "bytes")
    handler.send_header("ETag", source.etag)
    if source.last_modified:
        handler.send_header("Last-Modified", source.last_modified)
    if status == 206:
        handler.send_header("Content-Range", ranges.content_range(first, first + length - 1, size))
    if effects.breaks_framing:
        # The client cannot find the end of this body; nothing may follow it.
        handler.send_header("Connection", "close")
        handler.close_connection = True
    handler.end_headers()
    if head_only:
        return

    sent = length if effects.body_limit is None else min(length, effects.body_limit)
    _write_body(handler, source, first, sent, effects.rate, effects.chunked)
    if effects.reset_after_body:
        reset_connection(handler)
    elif effects.chunked and sent == length:
        handler.wfile.write(b"0\r\n\r\n")
