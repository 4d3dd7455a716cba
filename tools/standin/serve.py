#!/usr/bin/env python3
"""Runs the local stand-in for the maker's web services until SIGTERM or
SIGINT. See service/handler.py for the URL scheme.

Usage: serve.py --root DIR --port-file FILE [--host 127.0.0.1] [--port 0]
                [--verbose] [--analytics-verifier NAME] [--packages DIR]
                [--tls-certificates DIR --https-port-file FILE]

With --tls-certificates, the same services are also served over HTTPS, one
listener on the same host per server certificate DIR/tls-NAME.crt (with
DIR/tls-NAME.key) of TLS_NAMES that is there; FILE receives a line
"NAME PORT" for each, before the port file is written.
"""

import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service.analytics import VERIFIERS  # noqa: E402
from service.packages import place_packages  # noqa: E402
from service.server import StandinServer, TlsStandinServer  # noqa: E402

# The stand-in's HTTPS listeners, by the certificate each presents: one from
# the test root for "localhost" and 127.0.0.1, one for another host name, an
# expired one and a self-signed one (tools/installer_standin/make_test_chain.sh).
TLS_NAMES = ("trusted", "other-name", "expired", "self-signed")


def _write_whole(path, text):
    # Written whole and renamed, so a reader never sees half of it.
    temporary = path + ".tmp"
    with open(temporary, "w") as stream:
        stream.write(text)
    os.replace(temporary, path)


def _write_port_file(path, port):
    _write_whole(path, "%d\n" % port)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local stand-in for the maker's web services.")
    parser.add_argument("--root", required=True, help="folder served under /files and /static")
    parser.add_argument("--port-file", required=True, help="file that receives the port once listening")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--verbose", action="store_true", help="log requests to stderr")
    parser.add_argument("--analytics-verifier", choices=sorted(VERIFIERS), default="none")
    parser.add_argument("--packages", help="folder with the stand-in installer's builds, placed under "
                                           "<root>/download before serving (service/packages.py)")
    parser.add_argument("--tls-certificates", help="folder with the HTTPS listeners' tls-NAME.crt and .key")
    parser.add_argument("--https-port-file", help="file that receives a line NAME PORT per HTTPS listener")
    options = parser.parse_args(argv)
    if bool(options.tls_certificates) != bool(options.https_port_file):
        parser.error("--tls-certificates and --https-port-file go together")

    if not os.path.isdir(options.root):
        parser.error("--root %s is not a folder" % options.root)

    if options.packages:
        for path in place_packages(options.packages, options.root):
            if options.verbose:
                print("placed %s" % path, file=sys.stderr)

    stop = threading.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: stop.set())

    root = os.path.abspath(options.root)
    server = StandinServer((options.host, options.port), root, verbose=options.verbose,
                           verifier=VERIFIERS[options.analytics_verifier])
    servers = [server]
    server.origins["http"] = "http://%s:%d" % (options.host, server.port)
    https_lines = []
    for name in TLS_NAMES if options.tls_certificates else ():
        certificate = os.path.join(options.tls_certificates, "tls-%s.crt" % name)
        key = os.path.join(options.tls_certificates, "tls-%s.key" % name)
        if os.path.isfile(certificate) and os.path.isfile(key):
            listener = TlsStandinServer((options.host, 0), server, certificate, key)
            servers.append(listener)
            https_lines.append("%s %d\n" % (name, listener.port))
            # The certificates name "localhost", which is what a client must ask for.
            server.origins[name] = "https://localhost:%d" % listener.port
    threads = [threading.Thread(target=each.serve_forever, kwargs={"poll_interval": 0.1},
                                name="serve", daemon=True) for each in servers]
    for thread in threads:
        thread.start()
    if options.https_port_file:
        _write_whole(options.https_port_file, "".join(https_lines))
    _write_port_file(options.port_file, server.port)
    if options.verbose:
        print("stand-in listening on %s:%d" % (options.host, server.port), file=sys.stderr)

    while not stop.wait(0.5):
        pass
    for each in servers:
        each.shutdown()
        each.server_close()
    for thread in threads:
        thread.join()
    return 0


if __name__ == "__main__":
    sys.exit(main())
