#!/usr/bin/env python3
"""A small fast file server for the segmented-download benchmark.

Serves one file on 127.0.0.1 with GET and HEAD, single byte ranges (206 with
Content-Range) and sendfile(2), one thread per connection. With --rate each
connection is paced to that many bytes per second, as a server that limits
its clients per connection does. Writes the port it listens on to
--port-file once it accepts connections.
"""

import argparse
import http.server
import os
import socketserver
import sys
import time

# The stand-in's reading of the Range header, so both servers agree on it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "standin"))
from service.ranges import UNSATISFIABLE, content_range, parse_range, send_unsatisfiable  # noqa: E402
PIECE = 256 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    path_served = None
    rate = 0

    def log_message(self, *args):
        pass

    def _serve(self, with_body):
        size = os.path.getsize(self.path_served)
        wanted = parse_range(self.headers.get("Range"), size)
        if wanted == UNSATISFIABLE:
            send_unsatisfiable(self, size)
            return
        if wanted is None:
            first, last = 0, size - 1
            self.send_response(200)
        else:
            first, last = wanted
            self.send_response(206)
            self.send_header("Content-Range", content_range(first, last, size))
        count = last - first + 1
        self.send_header("Content-Length", str(count))
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        self.wfile.flush()
        if not with_body:
            return
        started = time.monotonic()
        sent = 0
        with open(self.path_served, "rb") as source:
            while sent < count:
                piece = min(PIECE if self.rate else count - sent, count - sent)
                if self.rate:
                    ahead = sent / self.rate - (time.monotonic() - started)
                    if ahead > 0:
                        time.sleep(ahead)
                done = os.sendfile(self.connection.fileno(), source.fileno(), first + sent, piece)
                if done <= 0:
                    break
                sent += done

    def do_GET(self):
        try:
            self._serve(True)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def do_HEAD(self):
        self._serve(False)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that close early (a size probe, an aborted part) are normal here
    allow_reuse_address = True
    request_queue_size = 64


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--file", required=True)
    parser.add_argument("--rate", type=int, default=0, help="bytes per second per connection")
    parser.add_argument("--port-file", required=True)
    options = parser.parse_args()
    Handler.path_served = options.file
    Handler.rate = options.rate
    server = Server(("127.0.0.1", 0), Handler)
    with open(options.port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(options.port_file + ".tmp", options.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
