"""What the per-token stores share: thread-safe lists per token and the JSON
form of request headers and bodies."""

import base64
import threading


class TokenLists:
    """One append-only list of records per token."""

    def __init__(self):
        self._lock = threading.Lock()
        self._lists = {}

    def append(self, token, record):
        with self._lock:
            self._lists.setdefault(token, []).append(record)

    def snapshot(self, token):
        with self._lock:
            return list(self._lists.get(token, []))


def header_record(headers):
    """Header names in lower case (HTTP compares them without case); repeated
    headers joined with ", "."""
    record = {}
    for name, value in headers.items():
        name = name.lower()
        record[name] = value if name not in record else record[name] + ", " + value
    return record


def body_record(data):
    """The body as UTF-8 text when it is that, else as base64."""
    try:
        return {"body": data.decode("utf-8"), "body_encoding": "utf-8"}
    except UnicodeDecodeError:
        return {"body": base64.b64encode(data).decode("ascii"), "body_encoding": "base64"}
