"""The analytics collector: stores every posted batch as it arrived.

A verifier decides whether a batch is accepted: verifier(headers, body) with
headers in lower case, returning None to accept or a reason text to refuse.
Refused batches are stored too (with the reason), so a test sees what was
sent even when it was wrong.
"""

import time

from .records import TokenLists, body_record, header_record


def accept_all(headers, body):
    return None


# Verifiers selectable on the command line (serve.py --analytics-verifier).
VERIFIERS = {"none": accept_all}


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
        record.update(body_record(body))
        self._batches.append(token, record)
        return reason is None, reason

    def batches(self, token):
        return self._batches.snapshot(token)
