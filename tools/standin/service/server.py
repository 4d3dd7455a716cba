"""The threading HTTP server and the state its request threads share."""

import socket
import socketserver
import ssl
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
    # Of the URLs the replies name (the packages of the configuration).
    scheme = "http"

    def __init__(self, address, root, verbose=False, verifier=accept_all):
        self.root = root
        self.verbose = verbose
        self.flaky = FlakyCounters()
        self.journal = RequestJournal()
        self.analytics = AnalyticsCollector(verifier)
        self.uploads = UploadStore()
        self.settings = TokenSettings()
        # Listener name (settings.LISTENERS) -> its origin, filled in by whoever
        # starts the listeners.
        self.origins = {}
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
        # Clients that hang up are part of the job (fault tests do it on purpose),
        # and so are clients that refuse an HTTPS listener's certificate.
        if isinstance(error, (ConnectionError, TimeoutError, socket.timeout, ssl.SSLError)) and not self.verbose:
            return
        super().handle_error(request, client_address)


class TlsStandinServer(StandinServer):
    """The same services over TLS with one server certificate. The handshake
    runs in the request's own thread, so a client that stalls or refuses the
    certificate never holds up the accepting loop."""

    scheme = "https"

    def __init__(self, address, shared, certificate, key):
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(certificate, key)
        super().__init__(address, shared.root, verbose=shared.verbose)
        # One service behind every listener: a token's journal, settings and
        # uploads are the same whichever way a request came in.
        for state in ("flaky", "journal", "analytics", "uploads", "settings", "origins"):
            setattr(self, state, getattr(shared, state))

    def get_request(self):
        connection, address = self.socket.accept()
        return self.tls.wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address
