#!/usr/bin/env python3
"""Runs the local stand-in for the maker's web services until SIGTERM or
SIGINT. See service/handler.py for the URL scheme.

Usage: serve.py --root DIR --port-file FILE [--host 127.0.0.1] [--port 0]
                [--verbose] [--analytics-verifier NAME] [--packages DIR]
"""

import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service.analytics import VERIFIERS  # noqa: E402
from service.packages import place_packages  # noqa: E402
from service.server import StandinServer  # noqa: E402


def _write_port_file(path, port):
    # Written whole and renamed, so a reader never sees half a number.
    temporary = path + ".tmp"
    with open(temporary, "w") as stream:
        stream.write("%d\n" % port)
    os.replace(temporary, path)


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
    options = parser.parse_args(argv)

    if not os.path.isdir(options.root):
        parser.error("--root %s is not a folder" % options.root)

    if options.packages:
        for path in place_packages(options.packages, options.root):
            if options.verbose:
                print("placed %s" % path, file=sys.stderr)

    stop = threading.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: stop.set())

    server = StandinServer((options.host, options.port), os.path.abspath(options.root),
                           verbose=options.verbose,
                           verifier=VERIFIERS[options.analytics_verifier])
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                               name="serve", daemon=True)
    serving.start()
    _write_port_file(options.port_file, server.port)
    if options.verbose:
        print("stand-in listening on %s:%d" % (options.host, server.port), file=sys.stderr)

    while not stop.wait(0.5):
        pass
    server.shutdown()
    server.server_close()
    serving.join()
    return 0


if __name__ == "__main__":
    sys.exit(main())
