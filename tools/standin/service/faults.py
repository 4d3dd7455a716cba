"""Fault prefixes: /fault/<mode>[/<arg>...] before a content path.

Faults are chosen per request by the path, so parallel tests never share one.
Prefixes chain (/fault/slow/200/fault/drop-after/10/gen/...). The modes:

  drop-after/<N>     headers and N body bytes, then a reset (RST)
  short-body/<N>     the full Content-Length, N body bytes, then a clean close
  wrong-length/<d>   Content-Length off by d (may be negative), body correct,
                     connection closed after it
  announce/<N>       a HEAD answers with Content-Length N, a GET as usual: a
                     size announced that is never served
  full-200           Range ignored: 200 with the whole body
  slow/<ms>          a delay before the headers
  rate/<bytes/s>     the body paced at that rate
  status/<code>      that status with a short text body
  flaky/<K>/<key>    the first K requests with this key fail, later ones are
                     served without the faults that follow in the chain
  flaky-range/<K>/<key>  the same, counting only requests with a Range header
                     (so a size probe passes while the first part fails)
  hang-up            the connection is reset before any reply
  no-length          no Content-Length: the body ends when the connection closes
  chunked            no Content-Length: the body in chunked transfer coding
  redirect/<N>       307 to the same path with N - 1 (the prefix gone at 0)
  redirect-loop, endless, endless-declared, redirect-endless
                     transfers without end (see hostile_transfers.py)

Per-token services (/t/<token>/fault/.../<service path>) take the modes above
for their replies, and these for what they answer:

  reply-code/<code>  the upload-URL reply carries that "code" and no "data"
  reply-omit/<name>  the upload-URL reply's "data" lacks that member
  put-status/<code>  the URL handed out answers the PUT with that status and
                     stores nothing

A flaky request fails the way the rest of the chain says, or with 503 when
nothing follows. Faults before a flaky prefix always apply.
"""

import re
import threading
from dataclasses import dataclass
from typing import Optional

from . import hostile_transfers


class FaultSyntaxError(ValueError):
    pass


def _whole(text, name, minimum=None, maximum=None):
    try:
        value = int(text, 10)
    except ValueError:
        raise FaultSyntaxError("%s wants a whole number, got %r" % (name, text)) from None
    if (minimum is not None and value < minimum) or (maximum is not None and value > maximum):
        raise FaultSyntaxError("%s out of range: %d" % (name, value))
    return value


def _key(text, name):
    if not text:
        raise FaultSyntaxError("%s wants a key" % name)
    return text


# mode -> parsers of its arguments, in order
_ARGUMENTS = {
    "drop-after": [lambda t: _whole(t, "drop-after", 0)],
    "short-body": [lambda t: _whole(t, "short-body", 0)],
    "wrong-length": [lambda t: _whole(t, "wrong-length")],
    "announce": [lambda t: _whole(t, "announce", 0)],
    "full-200": [],
    "slow": [lambda t: _whole(t, "slow", 0, 600000)],
    "rate": [lambda t: _whole(t, "rate", 1)],
    "status": [lambda t: _whole(t, "status", 100, 599)],
    "flaky": [lambda t: _whole(t, "flaky", 0), lambda t: _key(t, "flaky")],
    "flaky-range": [lambda t: _whole(t, "flaky-range", 0), lambda t: _key(t, "flaky-range")],
    "hang-up": [],
    "no-length": [],
    "chunked": [],
    "redirect": [lambda t: _whole(t, "redirect", 0, 100)],
    "reply-code": [lambda t: _whole(t, "reply-code")],
    "reply-omit": [lambda t: _key(t, "reply-omit")],
    "put-status": [lambda t: _whole(t, "put-status", 100, 599)],
}
_ARGUMENTS.update((mode, []) for mode in hostile_transfers.MODES)


@dataclass(frozen=True)
class Fault:
    mode: str
    arguments: tuple


def split_fault_prefix(segments):
    """Splits ["fault", mode, args..., "fault", ..., rest...] into the list of
    faults and the remaining content path. Raises FaultSyntaxError."""
    faults = []
    while segments and segments[0] == "fault":
        if len(segments) < 2:
            raise FaultSyntaxError("fault without a mode")
        mode = segments[1]
        parsers = _ARGUMENTS.get(mode)
        if parsers is None:
            raise FaultSyntaxError("unknown fault mode %r" % mode)
        texts = segments[2:2 + len(parsers)]
        if len(texts) < len(parsers):
            raise FaultSyntaxError("%s wants %d argument(s)" % (mode, len(parsers)))
        faults.append(Fault(mode, tuple(parse(t) for parse, t in zip(parsers, texts))))
        segments = segments[2 + len(parsers):]
    return faults, segments


@dataclass
class Effects:
    """What the faults of one request do, once flaky counters are settled."""
    delay_ms: int = 0
    status: Optional[int] = None
    ignore_range: bool = False
    body_limit: Optional[int] = None
    reset_after_body: bool = False
    length_delta: int = 0
    announced_length: Optional[int] = None  # what a HEAD says the body holds
    rate: Optional[int] = None
    hang_up: bool = False
    no_length: bool = False
    chunked: bool = False
    redirects: int = 0
    reply_code: Optional[int] = None
    reply_omit: tuple = ()
    put_status: Optional[int] = None
    endless_mode: Optional[str] = None  # one of hostile_transfers.MODES

    @property
    def breaks_framing(self):
        return self.body_limit is not None or self.length_delta != 0 or self.no_length


class FlakyCounters:
    """Requests seen per flaky key, shared by every connection."""

    def __init__(self):
        self._lock = threading.Lock()
        self._counts = {}

    def next_number(self, key):
        with self._lock:
            self._counts[key] = self._counts.get(key, 0) + 1
            return self._counts[key]

    def count(self, key):
        with self._lock:
            return self._counts.get(key, 0)


def _apply(fault, effects):
    mode, args = fault.mode, fault.arguments
    if mode == "drop-after":
        effects.body_limit = args[0] if effects.body_limit is None else min(effects.body_limit, args[0])
        effects.reset_after_body = True
    elif mode == "short-body":
        effects.body_limit = args[0] if effects.body_limit is None else min(effects.body_limit, args[0])
    elif mode == "wrong-length":
        effects.length_delta += args[0]
    elif mode == "announce":
        effects.announced_length = args[0]
    elif mode == "full-200":
        effects.ignore_range = True
    elif mode == "slow":
        effects.delay_ms += args[0]
    elif mode == "rate":
        effects.rate = args[0]
    elif mode == "status":
        effects.status = args[0]
    elif mode == "hang-up":
        effects.hang_up = True
    elif mode == "no-length":
        effects.no_length = True
    elif mode == "chunked":
        effects.chunked = True
    elif mode == "redirect":
        effects.redirects = args[0]
    elif mode == "reply-code":
        effects.reply_code = args[0]
    elif mode == "reply-omit":
        effects.reply_omit += (args[0],)
    elif mode == "put-status":
        effects.put_status = args[0]
    elif mode in hostile_transfers.MODES:
        effects.endless_mode = mode


def settle(faults, counters, has_range):
    """The effects of a fault chain for one request; counts flaky requests."""
    effects = Effects()
    for index, fault in enumerate(faults):
        if fault.mode in ("flaky", "flaky-range"):
            failures, key = fault.arguments
            if fault.mode == "flaky-range" and not has_range:
                return effects
            if counters.next_number(key) > failures:
                return effects
            rest = faults[index + 1:]
            if not rest:
                effects.status = 503
            for later in rest:
                if later.mode not in ("flaky", "flaky-range"):
                    _apply(later, effects)
            return effects
        _apply(fault, effects)
    return effects


def redirect_target(path, remaining):
    """`path` with its first redirect prefix counting `remaining` hops, or
    without it when none remain (the rest of the chain then applies)."""
    marker = re.compile(r"/fault/redirect/\d+(?=/)")
    replacement = "" if remaining <= 0 else "/fault/redirect/%d" % remaining
    return marker.sub(replacement, path, count=1)
