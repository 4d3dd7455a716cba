"""Requests seen under /t/<token>/, so a test can check what a client asked
for (Range headers, User-Agent, how many parts) without a packet capture."""

import time

from .records import TokenLists, header_record


class RequestJournal:
    def __init__(self):
        self._entries = TokenLists()

    def record(self, token, handler):
        self._entries.append(token, {
            "time": time.time(),
            "method": handler.command,
            "path": handler.path,
            "headers": header_record(handler.headers),
        })

    def entries(self, token):
        return self._entries.snapshot(token)
