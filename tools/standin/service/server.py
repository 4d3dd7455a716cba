"""The threading HTTP server and the state its request threads share."""

import socket
import socketserver
import sys
from http.server import ThreadingHTTPServer

from .analytics import AnalyticsCollector, accept_all
from .faults import FlakyCounters
from .handler import StandinHandler
from .journal import RequestJournal
from .settings import TokenSettings
from .uploads import UploadStore


class StandinServer(ThreadingHTTPServer):
    daemon_threads = True
    # A segmented download opens a connection per part, and several tests run
    # at once: the default backlog of 5 would drop connection attempts.
    request_queue_size = 128

    def __init__(self, address, root, verbose=False, verifier=accept_all):
        self.root = root
        self.verbose = verbose
        self.flaky = FlakyCounters()
        self.journal = RequestJournal()
        self.analytics = AnalyticsCollector(verifier)
        self.uploads = UploadStore()
        self.settings = TokenSettings()
        super().__init__(address, StandinHandler)

    def server_bind(self):
        # HTTPServer would resolve the host name here, which can stall on a
        # machine without a name server.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    @property
    def port(self):
        return self.server_address[1]

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        # Clients that hang up are part of the job (fault tests do it on purpose).
        if isinstance(error, (ConnectionError, TimeoutError, socket.timeout)) and not self.verbose:
            return
        super().handle_error(request, client_address)
