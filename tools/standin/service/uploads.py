"""Temporary upload URLs and the PUT target behind them.

POST .../upload-url hands out a URL on this server; a PUT there stores the
bytes (fault modes reply-code, reply-omit and put-status shape both). The reply follows the object-storage service: {"code": 200, "msg",
"data": {"url", "objectName"}}; reply_for() is the one place that shapes it.
"""

import itertools
import json
import threading

from .records import body_record


def reply_for(url, object_name, omit=()):
    data = {"url": url, "objectName": object_name}
    for name in omit:
        data.pop(name, None)
    return {"code": 200, "msg": "success", "data": data}


def refusal_for(code):
    return {"code": code, "msg": "stand-in: code %d" % code}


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

    def create(self, token, base_url, request_body, effects=None):
        """A new upload slot; returns the reply to the URL request. The fault
        effects may refuse it (reply_code), leave members out of the reply
        (reply_omit) or make the PUT fail (put_status)."""
        if effects is not None and effects.reply_code is not None:
            return refusal_for(effects.reply_code)
        with self._lock:
            upload_id = "u%d" % next(self._ids)
        object_name = _object_name(token, upload_id, request_body)
        url = "%s/t/%s/put/%s" % (base_url, token, upload_id)
        slot = {"id": upload_id, "objectName": object_name, "url": url,
                "request": body_record(request_body), "content": None, "content_type": None,
                "put_status": None if effects is None else effects.put_status, "puts": 0}
        with self._lock:
            self._slots[(token, upload_id)] = slot
        return reply_for(url, object_name, () if effects is None else effects.reply_omit)

    def put(self, token, upload_id, content, content_type):
        """Stores the bytes of a slot; returns the status to answer, None when
        there is no such slot. A slot made to fail stores nothing."""
        with self._lock:
            slot = self._slots.get((token, upload_id))
            if slot is None:
                return None
            slot["puts"] += 1
            if slot["put_status"] is not None:
                return slot["put_status"]
            slot["content"] = content
            slot["content_type"] = content_type
            return 200

    def listing(self, token):
        with self._lock:
            slots = [s for (t, _), s in self._slots.items() if t == token]
            return [{"id": s["id"], "objectName": s["objectName"], "url": s["url"],
                     "request": s["request"], "content_type": s["content_type"],
                     "stored": s["content"] is not None, "puts": s["puts"],
                     "size": None if s["content"] is None else len(s["content"])}
                    for s in slots]

    def content(self, token, upload_id):
        with self._lock:
            slot = self._slots.get((token, upload_id))
            return None if slot is None else slot["content"]
