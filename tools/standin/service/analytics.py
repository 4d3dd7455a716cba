"""The analytics collector: stores every posted batch as it arrived.

A verifier decides whether a batch is accepted: verifier(headers, body) with
headers in lower case, returning None to accept or a reason text to refuse.
Refused batches are stored too (with the reason), so a test sees what was
sent even when it was wrong.

With VANTOR_STANDIN_RECORD_WINDOWS=1 in its environment the collector also
notes, in each batch's "viewable_windows", the top-level windows its display
($DISPLAY) showed when the batch arrived: a test can tell whether a program's
windows had left the screen before it reported.
"""

import hashlib
import json
import os
import subprocess
import time

from .records import TokenLists, body_record, header_record


def accept_all(headers, body):
    return None


# The collection service's side of the signature: the last 8 hex digits of
# MD5(prefix + timestamp header + event count * 1024).
SIGNING_PREFIX = "benzaqai*mgicwffhr="
EVENT_MEMBERS = ["appId", "eventId", "eventKey", "timestamp", "properties"]
FIXED_PROPERTIES = ["downloader_version", "voz_mac", "device_id", "openid"]
DOWNLOADER_VERSION = "25.08.05"


def viewable_windows():
    """The X ids of the top-level windows the display shows now; None when
    they cannot be asked."""
    try:
        listed = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""],
                                capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return [int(wid) for wid in listed.stdout.split() if wid.isdigit()]


def batch_signature(timestamp_text, event_count):
    text = "%s%s%d" % (SIGNING_PREFIX, timestamp_text, event_count * 1024)
    return hashlib.md5(text.encode("ascii")).hexdigest()[-8:]


class _Ordered(list):
    """A JSON object as its (name, value) pairs, so that member order and
    repeated names stay visible to the layout checks."""

    def keys(self):
        return [name for name, _ in self]

    def get(self, name, default=None):
        return next((value for key, value in self if key == name), default)


def _is_whole(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _event_problem(index, event):
    if not isinstance(event, _Ordered):
        return "event %d is not an object" % index
    if event.keys() != EVENT_MEMBERS:
        return "event %d members %s, wanted %s" % (index, event.keys(), EVENT_MEMBERS)
    if event.get("appId") != 1 or not _is_whole(event.get("appId")):
        return "event %d appId is not 1" % index
    for name in ("eventId", "eventKey"):
        if not isinstance(event.get(name), str) or not event.get(name):
            return "event %d %s is not a text" % (index, name)
    stamp = event.get("timestamp")
    if not _is_whole(stamp) or stamp <= 0 or stamp % 1000 != 0:
        return "event %d timestamp is not whole seconds in milliseconds" % index
    properties = event.get("properties")
    if not isinstance(properties, _Ordered):
        return "event %d properties is not an object" % index
    names = properties.keys()
    fixed = FIXED_PROPERTIES if names[:1] != ["voz_version"] else ["voz_version"] + FIXED_PROPERTIES
    if names[:len(fixed)] != fixed:
        return "event %d properties begin %s, wanted %s" % (index, names[:len(fixed)], fixed)
    if any(not isinstance(properties.get(name), str) for name in fixed):
        return "event %d fixed properties are not texts" % index
    if properties.get("voz_version") == "":
        return "event %d has an empty voz_version" % index
    if properties.get("downloader_version") != DOWNLOADER_VERSION:
        return "event %d downloader_version is not %s" % (index, DOWNLOADER_VERSION)
    if properties.get("voz_mac") != properties.get("device_id"):
        return "event %d voz_mac differs from device_id" % index
    return None


def check_signed_batch(headers, body):
    """What the collection service checks: the JSON content type, the
    timestamp and signature headers, and the batch layout (an array of event
    objects, members in order, written with four-blank indentation)."""
    if not headers.get("content-type", "").replace(" ", "").lower().startswith("application/json"):
        return "content type is not JSON"
    stamp = headers.get("timestamp", "")
    if not stamp.isdigit():
        return "no decimal timestamp header"
    try:
        text = body.decode("utf-8")
        events = json.loads(text, object_pairs_hook=_Ordered)
    except (UnicodeDecodeError, ValueError):
        return "body is not UTF-8 JSON"
    if not isinstance(events, list) or isinstance(events, _Ordered) or not events:
        return "body is not a non-empty array"
    if headers.get("signature") != batch_signature(stamp, len(events)):
        return "bad signature"
    for index, event in enumerate(events):
        problem = _event_problem(index, event)
        if problem:
            return problem
    lines = text.split("\n")
    if len(lines) < 3 or lines[0] != "[" or lines[1] != "    {" or not lines[2].startswith('        "appId"'):
        return "not written with four-blank indentation"
    if len({event.get("eventId") for event in events}) != len(events):
        return "repeated eventId"
    return None


# Verifiers selectable on the command line (serve.py --analytics-verifier);
# with-standin.sh runs the collection service's own checks.
VERIFIERS = {"none": accept_all, "signed": check_signed_batch}


class AnalyticsCollector:
    def __init__(self, verifier=accept_all):
        self.verifier = verifier
        self._batches = TokenLists()

    def store(self, token, handler, body):
        """Stores one batch; returns (accepted, reason)."""
        headers = header_record(handler.headers)
        reason = self.verifier(headers, body)
        record = {"time": time.time(), "headers": headers,
                  "accepted": reason is None, "reason": reason}
        if os.environ.get("VANTOR_STANDIN_RECORD_WINDOWS") == "1" and os.environ.get("DISPLAY"):
            record["viewable_windows"] = viewable_windows()
        record.update(body_record(body))
        self._batches.append(token, record)
        return reason is None, reason

    def batches(self, token):
        return self._batches.snapshot(token)
