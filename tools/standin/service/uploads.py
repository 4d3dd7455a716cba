"""Temporary upload URLs and the PUT target behind them.

POST .../upload-url hands out a URL on this server; a PUT there stores the
bytes. The reply follows the object-storage service: {"code": 200, "msg",
"data": {"url", "objectName"}}; reply_for() is the one place that shapes it.
"""

import itertools
import json
import threading

from .records import body_record


def reply_for(url, object_name):
    return {"code": 200, "msg": "success", "data": {"url": url, "objectName": object_name}}


def _object_name(token, upload_id, request_body):
    try:
        kind = json.loads(request_body.decode("utf-8")).get("documentType")
    except (ValueError, AttributeError, UnicodeDecodeError):
        kind = None
    suffix = "." + kind if isinstance(kind, str) and kind.isalnum() else ""
    return "error-log/%s/%s%s" % (token, upload_id, suffix)


class UploadStore:
    def __init__(self):
        self._lock = threading.Lock()
        self._ids = itertools.count(1)
        self._slots = {}  # (token, id) -> slot dict, in creation order

    def create(self, token, base_url, request_body):
        """A new upload slot; returns the reply to the URL request."""
        with self._lock:
            upload_id = "u%d" % next(self._ids)
        object_name = _object_name(token, upload_id, request_body)
        url = "%s/t/%s/put/%s" % (base_url, token, upload_id)
        slot = {"id": upload_id, "objectName": object_name, "url": url,
                "request": body_record(request_body), "content": None, "content_type": None}
        with self._lock:
            self._slots[(token, upload_id)] = slot
        return reply_for(url, object_name)

    def put(self, token, upload_id, content, content_type):
        """Stores the bytes of a slot; False when there is no such slot."""
        with self._lock:
            slot = self._slots.get((token, upload_id))
            if slot is None:
                return False
            slot["content"] = content
            slot["content_type"] = content_type
            return True

    def listing(self, token):
        with self._lock:
            slots = [s for (t, _), s in self._slots.items() if t == token]
            return [{"id": s["id"], "objectName": s["objectName"], "url": s["url"],
                     "request": s["request"], "content_type": s["content_type"],
                     "stored": s["content"] is not None,
                     "size": None if s["content"] is None else len(s["content"])}
                    for s in slots]

    def content(self, token, upload_id):
        with self._lock:
            slot = self._slots.get((token, upload_id))
            return None if slot is None else slot["content"]
