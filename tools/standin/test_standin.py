#!/usr/bin/env python3
"""Self-test of the stand-in service: run as `python3 tools/standin/test_standin.py`."""

import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from service import analytics, configuration, generated, pictures  # noqa: E402
from service.packages import BUILDS, place_packages  # noqa: E402
from service.server import StandinServer  # noqa: E402

SERVE = os.path.join(HERE, "serve.py")
WITH_STANDIN = os.path.join(HERE, "with-standin.sh")
# Only a guard against a server that hangs: the wait ends as soon as the port
# file is written or the server exits, and on a loaded 2-core machine a start
# has taken longer than 15 s.
START_TIMEOUT = 180.0


def wait_for_port_file(path, process):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path) as stream:
                return int(stream.read())
        if process.poll() is not None:
            raise RuntimeError("serve.py exited early with %d" % process.returncode)
        time.sleep(0.02)
    raise RuntimeError("serve.py did not write its port file")


class ServerProcess:
    """serve.py as a child process; stopped (and reaped) on exit from `with`."""

    def __init__(self, root, extra=()):
        self.root = root
        self.extra = list(extra)

    def __enter__(self):
        self._state = tempfile.TemporaryDirectory()
        self.port_file = os.path.join(self._state.name, "port")
        self.process = subprocess.Popen(
            [sys.executable, SERVE, "--root", self.root, "--port-file", self.port_file] + self.extra,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            self.port = wait_for_port_file(self.port_file, self.process)
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def stop(self, number=signal.SIGTERM, timeout=10):
        """Signals the server; returns (exit code, stdout, stderr)."""
        if self.process.poll() is None:
            self.process.send_signal(number)
        out, err = self.process.communicate(timeout=timeout)
        return self.process.returncode, out, err

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()
        self._state.cleanup()


def request(port, method, path, headers=None, body=None):
    """(status, headers with lower-case names, body) over a fresh connection."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        data = response.read()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, data
    finally:
        connection.close()


def raw_get(port, path, headers=None):
    """Sends one GET and reads until the server ends the connection.
    Returns (status, headers, body, how) with how "eof" or "reset"."""
    lines = ["GET %s HTTP/1.1" % path, "Host: 127.0.0.1", "Connection: close"]
    lines += ["%s: %s" % item for item in (headers or {}).items()]
    with socket.create_connection(("127.0.0.1", port), timeout=30) as connection:
        connection.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("ascii"))
        received, how = b"", "eof"
        while True:
            try:
                data = connection.recv(65536)
            except ConnectionResetError:
                how = "reset"
                break
            if not data:
                break
            received += data
    head, _, body = received.partition(b"\r\n\r\n")
    head_lines = head.decode("latin-1").split("\r\n")
    status = int(head_lines[0].split()[1])
    parsed = {}
    for line in head_lines[1:]:
        name, _, value = line.partition(":")
        parsed[name.strip().lower()] = value.strip()
    return status, parsed, body, how


def generated_bytes(offset, length, seed):
    return bytes(generated.reference_byte(offset + k, seed) for k in range(length))


def fresh_key():
    return uuid.uuid4().hex


class SharedServer(unittest.TestCase):
    """One server for the tests that do not stop it."""

    @classmethod
    def setUpClass(cls):
        cls._root = tempfile.TemporaryDirectory()
        cls.root = cls._root.name
        os.makedirs(os.path.join(cls.root, "static", "config"))
        cls.file_body = os.urandom(1000)
        with open(os.path.join(cls.root, "package.bin"), "wb") as stream:
            stream.write(cls.file_body)
        open(os.path.join(cls.root, "empty.bin"), "wb").close()
        with open(os.path.join(cls.root, "static", "config", "edition.json"), "wb") as stream:
            stream.write(b'{"version": "9.1"}')
        cls.server = ServerProcess(cls.root).__enter__()
        cls.port = cls.server.port

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)
        cls._root.cleanup()

    def get(self, path, headers=None, method="GET", body=None):
        return request(self.port, method, path, headers, body)


class GeneratedPatternTest(unittest.TestCase):
    def test_fast_path_matches_definition(self):
        offsets = [0, 1, generated.BLOCK_SIZE - 5, generated.BLOCK_SIZE, 3 * generated.BLOCK_SIZE + 17,
                   (1 << 32) - 3, (1 << 40) + 9]
        for seed in (0, 1, 7, 123456789, (1 << 21) + 3, (1 << 64) - 1):
            pattern = generated.GeneratedPattern(seed)
            for offset in offsets:
                with self.subTest(seed=seed, offset=offset):
                    self.assertEqual(pattern.read(offset, 40), generated_bytes(offset, 40, seed))

    def test_blocks_two_mebibytes_apart_differ(self):
        pattern = generated.GeneratedPattern(5)
        first = pattern.read(1000, 4096)
        for block in range(1, 6):
            self.assertNotEqual(first, pattern.read(1000 + block * generated.BLOCK_SIZE, 4096))

    def test_neighbouring_seeds_are_not_shifted_copies(self):
        for seed in (0, 1, 2, 1000):
            with self.subTest(seed=seed):
                window = generated.GeneratedPattern(seed + 1).read(0, 64)
                self.assertNotIn(window, generated.GeneratedPattern(seed).read(0, 1 << 16))


class RangeTest(SharedServer):
    def test_range_table(self):
        body = self.file_body
        cases = [
            # (Range header, status, Content-Range, expected body)
            (None, 200, None, body),
            ("bytes=0-0", 206, "bytes 0-0/1000", body[0:1]),
            ("bytes=10-19", 206, "bytes 10-19/1000", body[10:20]),
            ("bytes=990-", 206, "bytes 990-999/1000", body[990:]),
            ("bytes=-10", 206, "bytes 990-999/1000", body[990:]),
            ("bytes=-5000", 206, "bytes 0-999/1000", body),
            ("bytes=995-5000", 206, "bytes 995-999/1000", body[995:]),
            ("bytes=999-999", 206, "bytes 999-999/1000", body[999:]),
            ("bytes=1000-", 416, "bytes */1000", b""),
            ("bytes=1000-2000", 416, "bytes */1000", b""),
            ("bytes=20-10", 416, "bytes */1000", b""),
            ("bytes=-0", 416, "bytes */1000", b""),
            ("bytes=0-1,5-6", 200, None, body),
            ("items=0-5", 200, None, body),
            ("bytes=abc", 200, None, body),
        ]
        for header, status, content_range, expected in cases:
            with self.subTest(range=header):
                headers = {"Range": header} if header else {}
                got_status, got_headers, got_body = self.get("/files/package.bin", headers)
                self.assertEqual(got_status, status)
                self.assertEqual(got_headers.get("content-range"), content_range)
                self.assertEqual(got_body, expected)
                self.assertEqual(int(got_headers["content-length"]), len(expected))
                if status != 416:
                    self.assertEqual(got_headers["accept-ranges"], "bytes")

    def test_empty_file(self):
        status, headers, body = self.get("/files/empty.bin")
        self.assertEqual((status, headers["content-length"], body), (200, "0", b""))
        for header in ("bytes=0-", "bytes=-1"):
            status, headers, _ = self.get("/files/empty.bin", {"Range": header})
            self.assertEqual((status, headers["content-range"]), (416, "bytes */0"))

    def test_head_reports_without_body(self):
        status, headers, body = self.get("/files/package.bin", method="HEAD")
        self.assertEqual((status, headers["content-length"], body), (200, "1000", b""))
        self.assertIn("etag", headers)
        self.assertIn("last-modified", headers)
        status, headers, body = self.get("/files/package.bin", {"Range": "bytes=100-199"}, method="HEAD")
        self.assertEqual((status, headers["content-length"], headers["content-range"], body),
                         (206, "100", "bytes 100-199/1000", b""))

    def test_keep_alive_serves_several_requests(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            for first in (0, 500, 900):
                connection.request("GET", "/files/package.bin", headers={"Range": "bytes=%d-%d" % (first, first + 49)})
                response = connection.getresponse()
                self.assertEqual(response.read(), self.file_body[first:first + 50])
        finally:
            connection.close()

    def test_missing_and_escaping_paths_are_not_found(self):
        for path in ("/files/nothing.bin", "/files/../serve.py", "/files/%2e%2e/serve.py",
                     "/files/", "/static/../package.bin", "/gen/10", "/gen/x/1", "/gen/10/-1",
                     "/elsewhere", "/"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 404)

    def test_content_paths_refuse_other_methods(self):
        self.assertEqual(self.get("/files/package.bin", method="POST", body=b"x")[0], 405)

    def test_static_files(self):
        status, headers, body = self.get("/static/config/edition.json?edition=1")
        self.assertEqual((status, body), (200, b'{"version": "9.1"}'))
        self.assertTrue(headers["content-type"].startswith("application/json"))

    def test_generated_ranges_match_definition(self):
        size, seed = 5 * generated.BLOCK_SIZE + 123, 77
        cases = [(0, 99), (generated.BLOCK_SIZE - 100, generated.BLOCK_SIZE + 99),
                 (2 * generated.BLOCK_SIZE - 1, 2 * generated.BLOCK_SIZE), (size - 50, size - 1)]
        for first, last in cases:
            with self.subTest(first=first):
                status, headers, body = self.get("/gen/%d/%d" % (size, seed),
                                                 {"Range": "bytes=%d-%d" % (first, last)})
                self.assertEqual(status, 206)
                self.assertEqual(headers["content-range"], "bytes %d-%d/%d" % (first, last, size))
                self.assertEqual(body, generated_bytes(first, last - first + 1, seed))

    def test_generated_whole_body_and_name_suffix(self):
        status, headers, body = self.get("/gen/3000/9/package.exe")
        self.assertEqual((status, headers["content-length"]), (200, "3000"))
        self.assertEqual(body, generated_bytes(0, 3000, 9))
        status, headers, _ = self.get("/gen/4294967296/1", method="HEAD")
        self.assertEqual((status, headers["content-length"]), (200, "4294967296"))


class FaultTest(SharedServer):
    def test_drop_after_resets_after_n_bytes(self):
        status, headers, body, how = raw_get(self.port, "/fault/drop-after/100/gen/10000/3")
        self.assertEqual((status, headers["content-length"]), (200, "10000"))
        self.assertEqual((body, how), (generated_bytes(0, 100, 3), "reset"))

    def test_drop_after_applies_to_ranges_and_files(self):
        status, headers, body, how = raw_get(self.port, "/fault/drop-after/5/files/package.bin",
                                             {"Range": "bytes=100-199"})
        self.assertEqual((status, headers["content-length"]), (206, "100"))
        self.assertEqual((body, how), (self.file_body[100:105], "reset"))

    def test_short_body_closes_cleanly_after_n_bytes(self):
        status, headers, body, how = raw_get(self.port, "/fault/short-body/100/gen/10000/3")
        self.assertEqual((status, headers["content-length"]), (200, "10000"))
        self.assertEqual((body, how), (generated_bytes(0, 100, 3), "eof"))

    def test_wrong_length_announces_off_length_with_correct_body(self):
        for delta in (7, -7):
            with self.subTest(delta=delta):
                status, headers, body, how = raw_get(self.port, "/fault/wrong-length/%d/gen/1000/4" % delta)
                self.assertEqual((status, headers["content-length"]), (200, str(1000 + delta)))
                self.assertEqual((body, how), (generated_bytes(0, 1000, 4), "eof"))
        status, headers, _ = self.get("/fault/wrong-length/-3/gen/1000/4", method="HEAD")
        self.assertEqual(headers["content-length"], "997")

    def test_announce_tells_a_head_a_size_that_a_get_does_not_serve(self):
        for announced in (0, (1 << 32) + 10 ** 7):
            with self.subTest(announced=announced):
                status, headers, body = self.get("/fault/announce/%d/gen/1000/4" % announced, method="HEAD")
                self.assertEqual((status, headers["content-length"], body), (200, str(announced), b""))
                status, headers, body, how = raw_get(self.port, "/fault/announce/%d/gen/1000/4" % announced)
                self.assertEqual((status, headers["content-length"]), (200, "1000"))
                self.assertEqual((body, how), (generated_bytes(0, 1000, 4), "eof"))

    def test_full_200_ignores_range(self):
        for method in ("GET", "HEAD"):
            with self.subTest(method=method):
                status, headers, body = self.get("/fault/full-200/files/package.bin",
                                                 {"Range": "bytes=10-19"}, method=method)
                self.assertEqual((status, headers["content-length"]), (200, "1000"))
                self.assertNotIn("content-range", headers)
                self.assertEqual(body, self.file_body if method == "GET" else b"")

    def test_slow_delays_headers(self):
        started = time.monotonic()
        status, _, body = self.get("/fault/slow/300/gen/10/1")
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertEqual((status, body), (200, generated_bytes(0, 10, 1)))

    def test_rate_throttles_body(self):
        started = time.monotonic()
        status, _, body = self.get("/fault/rate/200000/gen/100000/2")
        # 100 000 bytes at 200 000 B/s: the last piece leaves after 0.45 s.
        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        self.assertEqual((status, body), (200, generated_bytes(0, 100000, 2)))

    def test_status_answers_that_code(self):
        for code in (404, 500, 503):
            for method in ("GET", "HEAD"):
                with self.subTest(code=code, method=method):
                    status, _, body = self.get("/fault/status/%d/gen/1000/1" % code, method=method)
                    self.assertEqual(status, code)
                    if method == "GET":
                        self.assertIn(str(code).encode(), body)
                        self.assertLess(len(body), 100)
                    else:
                        self.assertEqual(body, b"")

    def test_flaky_fails_first_k_requests_per_key(self):
        key, other = fresh_key(), fresh_key()
        path = "/fault/flaky/2/%s/gen/100/1" % key
        statuses = [self.get(path)[0] for _ in range(4)]
        self.assertEqual(statuses, [503, 503, 200, 200])
        self.assertEqual(self.get("/fault/flaky/2/%s/gen/100/1" % other)[0], 503)
        status, _, body = self.get("/flaky-count/%s" % key)
        self.assertEqual(json.loads(body), {"key": key, "requests": 4})

    def test_flaky_fails_the_way_the_rest_of_the_chain_says(self):
        path = "/fault/flaky/1/%s/fault/drop-after/10/gen/1000/2" % fresh_key()
        _, _, body, how = raw_get(self.port, path)
        self.assertEqual((len(body), how), (10, "reset"))
        status, _, body, how = raw_get(self.port, path)
        self.assertEqual((status, body, how), (200, generated_bytes(0, 1000, 2), "eof"))

    def test_flaky_range_counts_only_range_requests(self):
        path = "/fault/flaky-range/1/%s/gen/1000/2" % fresh_key()
        self.assertEqual(self.get(path)[0], 200)
        self.assertEqual(self.get(path, {"Range": "bytes=0-9"})[0], 503)
        self.assertEqual(self.get(path, {"Range": "bytes=0-9"})[0], 206)

    def test_faults_chain(self):
        started = time.monotonic()
        status = self.get("/fault/slow/200/fault/status/500/gen/100/1")[0]
        self.assertGreaterEqual(time.monotonic() - started, 0.2)
        self.assertEqual(status, 500)

    def test_faults_apply_to_static(self):
        self.assertEqual(self.get("/fault/status/500/static/config/edition.json")[0], 500)

    def test_bad_fault_prefix_is_refused(self):
        for path in ("/fault/unknown/gen/10/1", "/fault/drop-after/x/gen/10/1",
                     "/fault/status/99/gen/10/1", "/fault/rate/0/gen/10/1",
                     "/fault/flaky/1", "/fault"):
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 400)
                self.assertIn(b"bad fault prefix", body)

    def test_fault_on_missing_content_is_not_found(self):
        self.assertEqual(self.get("/fault/status/500/files/nothing.bin")[0], 404)


class AnalyticsTest(SharedServer):
    def post(self, token, body, headers, path="analytics"):
        return self.get("/t/%s/%s" % (token, path), headers, method="POST", body=body)

    def batches(self, token):
        status, _, body = self.get("/t/%s/analytics/batches" % token)
        self.assertEqual(status, 200)
        return json.loads(body)

    def test_stores_headers_and_body_per_token(self):
        token, other = fresh_key(), fresh_key()
        batch = '[\n    {\n        "eventKey": "start_download"\n    }\n]'.encode()
        status, _, reply = self.post(token, batch, {"timestamp": "1765530000123", "signature": "0badcafe",
                                                    "Content-Type": "application/json;charset=UTF-8"})
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(reply)["code"], 200)
        self.post(token, b"[]", {}, path="collection/biz/upload")
        stored = self.batches(token)
        self.assertEqual(len(stored), 2)
        self.assertEqual(stored[0]["headers"]["timestamp"], "1765530000123")
        self.assertEqual(stored[0]["headers"]["signature"], "0badcafe")
        self.assertEqual((stored[0]["body"], stored[0]["body_encoding"]), (batch.decode(), "utf-8"))
        self.assertTrue(stored[0]["accepted"])
        self.assertEqual(stored[1]["body"], "[]")
        self.assertEqual(self.batches(other), [])

    def test_binary_body_comes_back_as_base64(self):
        token = fresh_key()
        self.post(token, b"\xff\xfe\x00", {})
        stored = self.batches(token)
        self.assertEqual((stored[0]["body"], stored[0]["body_encoding"]), ("//4A", "base64"))

    def test_chunked_body(self):
        token = fresh_key()
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request("POST", "/t/%s/analytics" % token, body=iter([b"[1,", b"2]"]),
                               encode_chunked=True)
            self.assertEqual(connection.getresponse().status, 200)
        finally:
            connection.close()
        self.assertEqual(self.batches(token)[0]["body"], "[1,2]")

    def test_wrong_method_is_refused(self):
        self.assertEqual(self.get("/t/%s/analytics" % fresh_key())[0], 405)


class VerifierPluggingTest(unittest.TestCase):
    def test_refused_batch_is_stored_with_reason(self):
        def verifier(headers, body):
            return None if headers.get("signature") == "good" else "bad signature"

        with tempfile.TemporaryDirectory() as root:
            server = StandinServer(("127.0.0.1", 0), root, verifier=verifier)
            thread = threading.Thread(target=server.serve_forever, daemon=True)
            thread.start()
            try:
                good = request(server.port, "POST", "/t/v/analytics", {"signature": "good"}, b"[1]")
                bad = request(server.port, "POST", "/t/v/analytics", {"signature": "evil"}, b"[2]")
                stored = json.loads(request(server.port, "GET", "/t/v/analytics/batches")[2])
            finally:
                server.shutdown()
                server.server_close()
                thread.join()
        self.assertEqual((good[0], bad[0]), (200, 403))
        self.assertEqual(json.loads(bad[2])["msg"], "bad signature")
        self.assertEqual([(b["body"], b["accepted"], b["reason"]) for b in stored],
                         [("[1]", True, None), ("[2]", False, "bad signature")])


def signed_batch(events=1, stamp="1765530000123", version=None, order=None, indent=4, device="dev"):
    """(headers, body) of a batch the collection service accepts, unless the
    arguments spoil it."""
    items = []
    for index in range(events):
        properties = ([("voz_version", version)] if version is not None else []) + [
            ("downloader_version", "25.08.05"), ("voz_mac", device), ("device_id", device),
            ("openid", "o"), ("extra", index)]
        members = [("appId", 1), ("eventId", "id-%d" % index), ("eventKey", "start_download"),
                   ("timestamp", 1765530000000), ("properties", dict(properties))]
        if order:
            members = [members[k] for k in order]
        items.append(dict(members))
    body = json.dumps(items, indent=indent, ensure_ascii=False).encode("utf-8")
    headers = {"Content-Type": "application/json;charset=UTF-8", "timestamp": stamp,
               "signature": analytics.batch_signature(stamp, events)}
    return headers, body


class SignedVerifierTest(unittest.TestCase):
    def check(self, headers, body):
        return analytics.check_signed_batch({k.lower(): v for k, v in headers.items()}, body)

    def test_signature_is_the_digest_tail_of_prefix_time_and_count(self):
        self.assertEqual(analytics.batch_signature("1765530000123", 3), "b0285793")

    def test_accepts_batches_with_and_without_version(self):
        for version in (None, "9.0.1"):
            for events in (1, 3):
                with self.subTest(version=version, events=events):
                    self.assertIsNone(self.check(*signed_batch(events, version=version)))

    def test_refusals(self):
        headers, body = signed_batch(2)
        cases = [
            ("bad signature", dict(headers, signature="00000000"), body),
            ("bad signature", dict(headers, timestamp="1765530000124"), body),
            ("no decimal timestamp header", {k: v for k, v in headers.items() if k != "timestamp"}, body),
            ("content type is not JSON", dict(headers, **{"Content-Type": "text/plain"}), body),
            ("body is not UTF-8 JSON", headers, b"\xff["),
            ("body is not a non-empty array", dict(headers, signature=analytics.batch_signature(
                headers["timestamp"], 0)), b"[]"),
            ("body is not a non-empty array", headers, b'{"a": 1}'),
            ("event 0 members", *signed_batch(1, order=[1, 0, 2, 3, 4])),
            ("not written with four-blank indentation", *signed_batch(1, indent=2)),
            ("event 0 has an empty voz_version", *signed_batch(1, version="")),
            ("event 0 voz_mac differs", headers, body.replace(b'"voz_mac": "dev"', b'"voz_mac": "other"')),
            ("event 1 appId is not 1", headers, b'"appId": 2,'.join(body.rsplit(b'"appId": 1,', 1))),
            ("event 0 timestamp", headers, body.replace(b"1765530000000", b"1765530000001", 1)),
            ("event 0 downloader_version", headers, body.replace(b"25.08.05", b"25.08.06", 1)),
            ("repeated eventId", headers, body.replace(b'"id-1"', b'"id-0"')),
        ]
        for expected, case_headers, case_body in cases:
            with self.subTest(expected=expected):
                reason = self.check(case_headers, case_body)
                self.assertIsNotNone(reason)
                self.assertTrue(reason.startswith(expected), reason)

    def test_wrapper_runs_the_collection_checks(self):
        headers, body = signed_batch(1)
        script = (
            "import json, os, urllib.request\n"
            "base = os.environ['VANTOR_STANDIN_URL'] + '/t/w'\n"
            "for headers, body in ((%r, %r), ({}, b'[]')):\n"
            "    try:\n"
            "        urllib.request.urlopen(urllib.request.Request(base + '/collection/biz/upload', body, headers))\n"
            "    except urllib.error.HTTPError:\n"
            "        pass\n"
            "stored = json.load(urllib.request.urlopen(base + '/analytics/batches'))\n"
            "print(json.dumps([b['accepted'] for b in stored]))\n") % (headers, body)
        env = dict(os.environ)
        env.pop("VANTOR_STANDIN_ROOT", None)
        result = subprocess.run(["bash", WITH_STANDIN, sys.executable, "-c", script],
                                capture_output=True, timeout=60, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout), [True, False])


class ServiceFaultTest(SharedServer):
    def test_service_replies_take_fault_prefixes(self):
        token = fresh_key()
        path = "/t/%s/fault/%%s/collection/biz/upload" % token
        status, _, body = self.get(path % "status/500", method="POST", body=b"[1]")
        self.assertEqual((status, body), (500, b"stand-in fault: status 500\n"))
        started = time.monotonic()
        status, _, _ = self.get(path % "slow/300", method="POST", body=b"[2]")
        self.assertEqual(status, 200)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        with self.assertRaises((ConnectionError, http.client.HTTPException)):
            self.get(path % "hang-up", method="POST", body=b"[3]")
        with self.assertRaises(http.client.IncompleteRead):
            self.get(path % "short-body/3", method="POST", body=b"[4]")
        # Every request reached the service, whatever its reply became.
        stored = json.loads(self.get("/t/%s/analytics/batches" % token)[2])
        self.assertEqual([b["body"] for b in stored], ["[1]", "[2]", "[3]", "[4]"])

    def test_redirect_counts_down_and_keeps_method(self):
        token = fresh_key()
        status, headers, _ = self.get("/t/%s/fault/redirect/2/fault/status/404/upload-url" % token,
                                      method="POST", body=b"{}")
        self.assertEqual((status, headers["location"]),
                         (307, "/t/%s/fault/redirect/1/fault/status/404/upload-url" % token))
        status, headers, _ = self.get(headers["location"], method="POST", body=b"{}")
        self.assertEqual((status, headers["location"]), (307, "/t/%s/fault/status/404/upload-url" % token))
        self.assertEqual(self.get(headers["location"], method="POST", body=b"{}")[0], 404)
        status, headers, _ = self.get("/fault/redirect/1/gen/10/1")
        self.assertEqual((status, headers["location"]), (307, "/gen/10/1"))

    def test_no_length_ends_body_with_the_connection(self):
        status, headers, body, how = raw_get(self.port, "/fault/no-length/gen/5000/2")
        self.assertEqual((status, how, body), (200, "eof", generated_bytes(0, 5000, 2)))
        self.assertNotIn("content-length", headers)

    def test_chunked_sends_the_body_in_chunks_without_a_length(self):
        status, headers, body, how = raw_get(self.port, "/fault/chunked/gen/200000/2")
        self.assertEqual((status, how, headers.get("transfer-encoding")), (200, "eof", "chunked"))
        self.assertNotIn("content-length", headers)
        pieces = []
        while True:
            size_line, _, body = body.partition(b"\r\n")
            size = int(size_line, 16)
            self.assertEqual(body[size:size + 2], b"\r\n")
            pieces.append(body[:size])
            body = body[size + 2:]
            if size == 0:
                break
        self.assertEqual((b"".join(pieces), body), (generated_bytes(0, 200000, 2), b""))
        self.assertGreater(len(pieces), 2)
        status, headers, body = self.get("/fault/announce/1000/fault/chunked/gen/5000/2", method="HEAD")
        self.assertEqual((status, headers["content-length"], body), (200, "1000", b""))
        # A keeping client reads the decoded body and the connection serves on.
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            for _ in range(2):
                connection.request("GET", "/fault/chunked/gen/5000/2")
                reply = connection.getresponse()
                self.assertEqual((reply.status, reply.read()), (200, generated_bytes(0, 5000, 2)))
        finally:
            connection.close()

    def test_content_hang_up_sends_nothing(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as connection:
            connection.sendall(b"GET /fault/hang-up/gen/10/1 HTTP/1.1\r\nHost: x\r\n\r\n")
            try:
                self.assertEqual(connection.recv(100), b"")
            except ConnectionResetError:
                pass


class HostileTransferTest(SharedServer):
    """The transfers without end (service/hostile_transfers.py)."""

    def read_head_and(self, path, body_bytes):
        """Status, headers and the first body_bytes of a GET; the client hangs up then."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            data = response.read(body_bytes)
            return response.status, {k.lower(): v for k, v in response.getheaders()}, data
        finally:
            connection.close()

    def test_redirect_loop_never_repeats_a_location_and_never_ends(self):
        token = fresh_key()
        rows = [
            # (first path, what its Locations start with)
            ("/fault/redirect-loop/gen/10/1", "/fault/redirect-loop/gen/10/1?hop="),
            ("/fault/redirect-loop/gen/10/1?a=b", "/fault/redirect-loop/gen/10/1?a=b&hop="),
            ("/t/%s/fault/redirect-loop/kq/tarvelex" % token, "/t/%s/fault/redirect-loop/kq/tarvelex?hop=" % token),
            ("/t/%s/set/config=redirect-loop/kq/tarvelex" % token,
             "/t/%s/set/config=redirect-loop/kq/tarvelex?hop=" % token),
        ]
        for first, prefix in rows:
            with self.subTest(first=first):
                path, seen = first, set()
                for hop in range(1, 31):
                    status, headers, _ = self.get(path)
                    self.assertEqual(status, 302)
                    self.assertEqual(headers["location"], "%s%d" % (prefix, hop))
                    path = headers["location"]
                    seen.add(path)
                self.assertEqual(len(seen), 30)

    def test_endless_replies_outlast_any_bound(self):
        token = fresh_key()
        wanted = 24 << 20  # beyond every in-memory bound of the program
        rows = [
            # (path, Content-Length announced)
            ("/fault/endless/gen/10/1", None),
            ("/fault/endless-declared/gen/10/1", str(1 << 40)),
            ("/t/%s/set/config=endless/kq/tarvelex" % token, None),
            ("/t/%s/fault/endless/player_files/openidconfig/123456.data" % token, None),
        ]
        for path, length in rows:
            with self.subTest(path=path):
                status, headers, body = self.read_head_and(path, wanted)
                self.assertEqual((status, headers.get("content-length"), len(body)), (200, length, wanted))

    def test_head_of_an_endless_reply_has_no_body(self):
        status, headers, body = self.get("/fault/endless-declared/gen/10/1", method="HEAD")
        self.assertEqual((status, headers["content-length"], body), (200, str(1 << 40), b""))

    def test_package_kind_redirect_loop_names_a_looping_url(self):
        value = configuration.edition_configuration("http://h/t/x", "redirect-loop", "signed")["voz9"]
        self.assertEqual(value["url"], "http://h/t/x/fault/redirect-loop/download/release/kqinst9.0.exe")
        self.assertEqual(value["url_spare"], "http://h/t/x/download/release/kqinst9.0.exe?spare=1")
        status, _, _ = self.get("/t/%s/set/package=redirect-loop/kq/tarvelex" % fresh_key())
        self.assertEqual(status, 200)


class UploadTest(SharedServer):
    def test_round_trip(self):
        token = fresh_key()
        request_body = json.dumps({"documentType": "zip", "contentType": "application/zip",
                                   "mac": "m", "type": 1}, indent=4).encode()
        status, _, reply = self.get("/t/%s/voz/oss/voz/error-log-temporary-upload-url" % token,
                                    {"Content-Type": "application/json;charset=UTF-8"},
                                    method="POST", body=request_body)
        self.assertEqual(status, 200)
        reply = json.loads(reply)
        self.assertEqual(reply["code"], 200)
        url, object_name = reply["data"]["url"], reply["data"]["objectName"]
        self.assertTrue(object_name)
        prefix = "http://127.0.0.1:%d/" % self.port
        self.assertTrue(url.startswith(prefix), url)

        archive = os.urandom(70000)
        status, _, _ = self.get("/" + url[len(prefix):], {"Content-Type": "application/zip"},
                                method="PUT", body=archive)
        self.assertEqual(status, 200)

        listing = json.loads(self.get("/t/%s/uploads" % token)[2])
        self.assertEqual(len(listing), 1)
        entry = listing[0]
        self.assertEqual((entry["objectName"], entry["size"], entry["stored"], entry["content_type"]),
                         (object_name, len(archive), True, "application/zip"))
        self.assertEqual(json.loads(entry["request"]["body"])["documentType"], "zip")
        status, _, content = self.get("/t/%s/uploads/%s" % (token, entry["id"]))
        self.assertEqual((status, content), (200, archive))

    def test_short_path_and_missing_slots(self):
        token = fresh_key()
        reply = json.loads(self.get("/t/%s/upload-url" % token, method="POST", body=b"{}")[2])
        upload_id = reply["data"]["url"].rsplit("/", 1)[1]
        self.assertEqual(self.get("/t/%s/uploads/%s" % (token, upload_id))[0], 404)
        self.assertEqual(json.loads(self.get("/t/%s/uploads" % token)[2])[0]["stored"], False)
        self.assertEqual(self.get("/t/%s/put/nope" % token, method="PUT", body=b"x")[0], 404)
        self.assertEqual(self.get("/t/%s/put/%s" % (fresh_key(), upload_id), method="PUT", body=b"x")[0], 404)


class UploadFaultTest(SharedServer):
    def url_reply(self, token, chain):
        status, _, reply = self.get("/t/%s/%svoz/oss/voz/error-log-temporary-upload-url" % (token, chain),
                                    method="POST", body=b'{"documentType": "zip"}')
        self.assertEqual(status, 200)
        return json.loads(reply)

    def test_reply_code_refuses_without_data(self):
        reply = self.url_reply(fresh_key(), "fault/reply-code/500/")
        self.assertEqual(reply, {"code": 500, "msg": "stand-in: code 500"})

    def test_reply_omit_leaves_members_out(self):
        reply = self.url_reply(fresh_key(), "fault/reply-omit/objectName/")
        self.assertEqual((reply["code"], list(reply["data"])), (200, ["url"]))

    def test_put_status_answers_put_and_stores_nothing(self):
        token = fresh_key()
        url = self.url_reply(token, "fault/put-status/201/")["data"]["url"]
        prefix = "http://127.0.0.1:%d" % self.port
        self.assertEqual(self.get(url[len(prefix):], method="PUT", body=b"zip")[0], 201)
        entry = json.loads(self.get("/t/%s/uploads" % token)[2])[0]
        self.assertEqual((entry["stored"], entry["puts"]), (False, 1))


class JournalTest(SharedServer):
    def test_records_token_content_requests(self):
        token = fresh_key()
        status, _, body = self.get("/t/%s/fault/status/500/gen/10/1" % token)
        self.assertEqual(status, 500)
        status, _, body = self.get("/t/%s/gen/100/1" % token, {"Range": "bytes=5-9", "User-Agent": "probe"})
        self.assertEqual((status, body), (206, generated_bytes(5, 5, 1)))
        entries = json.loads(self.get("/t/%s/requests" % token)[2])
        self.assertEqual([(e["method"], e["path"]) for e in entries],
                         [("GET", "/t/%s/fault/status/500/gen/10/1" % token),
                          ("GET", "/t/%s/gen/100/1" % token)])
        self.assertEqual((entries[1]["headers"]["range"], entries[1]["headers"]["user-agent"]),
                         ("bytes=5-9", "probe"))


class LifecycleTest(unittest.TestCase):
    def setUp(self):
        self._root = tempfile.TemporaryDirectory()
        self.addCleanup(self._root.cleanup)
        self.root = self._root.name

    def test_stops_cleanly_on_signals_even_mid_transfer(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number), ServerProcess(self.root) as server:
                connection = socket.create_connection(("127.0.0.1", server.port), timeout=30)
                self.addCleanup(connection.close)
                connection.sendall(b"GET /fault/rate/1000/gen/1000000/1 HTTP/1.1\r\nHost: x\r\n\r\n")
                self.assertTrue(connection.recv(100).startswith(b"HTTP/1.1 200"))
                code, out, err = server.stop(number)
                self.assertEqual((code, out, err), (0, b"", b""))
                with self.assertRaises(ConnectionRefusedError):
                    socket.create_connection(("127.0.0.1", server.port), timeout=5).close()

    def test_quiet_without_verbose_and_logs_with_it(self):
        for extra, quiet in (([], True), (["--verbose"], False)):
            with self.subTest(extra=extra), ServerProcess(self.root, extra) as server:
                request(server.port, "GET", "/gen/10/1")
                request(server.port, "GET", "/files/nothing")
                raw_get(server.port, "/fault/drop-after/1/gen/100000/1")
                _, _, err = server.stop()
                self.assertEqual(err == b"", quiet, err)
                if not quiet:
                    self.assertIn(b"/gen/10/1", err)

    def test_refuses_missing_root(self):
        result = subprocess.run([sys.executable, SERVE, "--root", os.path.join(self.root, "none"),
                                 "--port-file", os.path.join(self.root, "port")],
                                capture_output=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"--root", result.stderr)

    def run_wrapped(self, script, environment=None):
        env = dict(os.environ)
        env.pop("VANTOR_STANDIN_ROOT", None)
        env.update(environment or {})
        return subprocess.run(["bash", WITH_STANDIN, sys.executable, "-c", script],
                              capture_output=True, timeout=60, env=env)

    def test_wrapper_exports_environment_and_passes_exit_code(self):
        script = (
            "import os, sys, urllib.request\n"
            "url = os.environ['VANTOR_STANDIN_URL']\n"
            "data = urllib.request.urlopen(url + '/gen/16/5').read()\n"
            "print(url, os.environ['VANTOR_STANDIN_PID'], os.environ['VANTOR_STANDIN_ROOT'], data.hex())\n"
            "sys.exit(int(os.environ.get('EXIT_WITH', '0')))\n")
        for exit_code in (0, 3):
            with self.subTest(exit_code=exit_code):
                result = self.run_wrapped(script, {"EXIT_WITH": str(exit_code)})
                self.assertEqual(result.returncode, exit_code, result.stderr)
                url, pid, root, data = result.stdout.decode().split()
                self.assertTrue(url.startswith("http://127.0.0.1:"))
                self.assertEqual(bytes.fromhex(data), generated_bytes(0, 16, 5))
                self.assertFalse(os.path.exists("/proc/%s" % pid), "server left running")
                self.assertFalse(os.path.exists(root), "temporary root left behind")
                with self.assertRaises(ConnectionRefusedError):
                    socket.create_connection(("127.0.0.1", int(url.rsplit(":", 1)[1])), timeout=5).close()

    def test_wrapper_serves_given_root_and_keeps_it(self):
        with open(os.path.join(self.root, "given.txt"), "wb") as stream:
            stream.write(b"given")
        script = ("import os, urllib.request\n"
                  "print(urllib.request.urlopen(os.environ['VANTOR_STANDIN_URL'] + '/files/given.txt').read().decode())\n")
        result = self.run_wrapped(script, {"VANTOR_STANDIN_ROOT": self.root})
        self.assertEqual((result.returncode, result.stdout.strip()), (0, b"given"), result.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.root, "given.txt")))

    def test_wrapper_stops_server_when_command_is_killed(self):
        script = "import os, signal\nprint(os.environ['VANTOR_STANDIN_PID'], flush=True)\nos.kill(os.getpid(), signal.SIGKILL)\n"
        result = self.run_wrapped(script)
        self.assertEqual(result.returncode, 128 + signal.SIGKILL)
        self.assertFalse(os.path.exists("/proc/%s" % result.stdout.decode().strip()))


def make_builds(folder, stamp=b""):
    """Small fake builds of the stand-in installer, one per kind; returns
    {kind: bytes}."""
    os.makedirs(folder, exist_ok=True)
    contents = {}
    for kind, name in BUILDS.items():
        contents[kind] = ("MZ %s build " % kind).encode() + stamp
        with open(os.path.join(folder, name), "wb") as stream:
            stream.write(contents[kind])
    return contents


def path_of(url, port):
    prefix = "http://127.0.0.1:%d" % port
    assert url.startswith(prefix), url
    return url[len(prefix):]


class ConfigurationServer(SharedServer):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.builds = make_builds(os.path.join(cls.root, "..builds"))
        place_packages(os.path.join(cls.root, "..builds"), cls.root)

    def configuration(self, token, path="kq/tarvelex"):
        status, headers, body = self.get("/t/%s/%s" % (token, path))
        self.assertEqual(status, 200, body)
        self.assertTrue(headers["content-type"].startswith("application/json"))
        return json.loads(body)


class EditionConfigurationTest(ConfigurationServer):
    def test_every_edition_points_back_at_the_token(self):
        token = fresh_key()
        value = self.configuration(token)
        self.assertEqual(sorted(value), sorted(["voz", "voz4", "voz64", "voz9", "voz5", "voz5(64)"]))
        for member, file_name, ver, shown in configuration.EDITIONS:
            with self.subTest(member=member):
                edition = value[member]
                self.assertEqual((edition["ver"], edition["vershow"]), (ver, shown))
                self.assertEqual(path_of(edition["url"], self.port),
                                 "/t/%s/download/release/%s" % (token, file_name))
                self.assertEqual(path_of(edition["url_spare"], self.port),
                                 "/t/%s/download/release/%s?spare=1" % (token, file_name))
                for url in (edition["url"], edition["url_spare"]):
                    status, _, body = self.get(path_of(url, self.port))
                    self.assertEqual((status, body), (200, self.builds["signed"]))

    def test_package_settings_choose_the_copy(self):
        cases = [
            # (setting path, url answer, url_spare answer)
            ("", self.builds["signed"], self.builds["signed"]),
            ("set/package=unsigned/", self.builds["unsigned"], self.builds["signed"]),
            ("set/package=tampered/set/spare=unsigned/", self.builds["tampered"], self.builds["unsigned"]),
            ("set/package=missing/", 404, self.builds["signed"]),
        ]
        for prefix, url_answer, spare_answer in cases:
            with self.subTest(prefix=prefix):
                edition = self.configuration(fresh_key(), prefix + "kq/tarvelex")["voz9"]
                for url, answer in ((edition["url"], url_answer), (edition["url_spare"], spare_answer)):
                    status, _, body = self.get(path_of(url, self.port))
                    self.assertEqual(status if answer == 404 else body, answer)

    def test_fault_prefix_and_journal_reach_the_packages(self):
        token = fresh_key()
        url = self.configuration(token)["voz9"]["url"]
        size = len(self.builds["signed"])
        faulty = path_of(url, self.port).replace("/download/", "/fault/short-body/3/download/")
        status, headers, body, _ = raw_get(self.port, faulty)
        self.assertEqual((status, headers["content-length"], body), (200, str(size), self.builds["signed"][:3]))
        paths = [entry["path"] for entry in json.loads(self.get("/t/%s/requests" % token)[2])]
        self.assertEqual(paths, ["/t/%s/kq/tarvelex" % token, faulty])

    def test_release_packages_outside_a_token(self):
        status, _, body = self.get("/download/release/kqinst5(64).exe")
        self.assertEqual((status, body), (200, self.builds["signed"]))
        self.assertEqual(self.get("/download/release/kqinst10.exe")[0], 404)


class OpenIdConfigurationTest(ConfigurationServer):
    def fetch_picture(self, url):
        status, headers, body = self.get(path_of(url, self.port))
        self.assertEqual(status, 200)
        # The installer keeps a picture from its second route only above 5120 bytes.
        self.assertGreater(len(body), 5120)
        return headers["content-type"], body

    def check_picture(self, url, width, height):
        content_type, body = self.fetch_picture(url)
        if url.endswith(".png"):
            self.assertEqual((content_type, body[:8]), ("image/png", b"\x89PNG\r\n\x1a\n"))
            self.assertEqual(body[16:24], width.to_bytes(4, "big") + height.to_bytes(4, "big"))
        else:
            self.assertEqual((content_type, body[:2], body[-2:]), ("image/jpeg", b"\xff\xd8", b"\xff\xd9"))

    def test_region_form(self):
        token = fresh_key()
        value = self.configuration(token, "player_files/openidconfig/12345.data")
        data = value["data"]
        self.assertEqual(value["openid"], "12345")
        types = {"packageName": str, "installFileName": str, "installApkUrl": str, "playerLoadingBgV": str,
                 "playerLoadingBgH": str, "startupTitle": str, "desktopGameIco": str, "desktopGamePng": str,
                 "desktopGameName": str, "installBg": str, "desktopWallpaper": str, "resolution": str,
                 "gameid": int, "cleanmodel": int, "blockAds": int, "xapk": int}
        self.assertEqual({k: type(v) for k, v in data.items()}, types)
        self.assertTrue(data["desktopGameIco"].endswith(".png"))
        for member in ("playerLoadingBgV", "playerLoadingBgH", "desktopGameIco", "desktopGamePng", "installBg",
                       "desktopWallpaper"):
            with self.subTest(member=member):
                self.assertTrue(data[member].startswith("http://127.0.0.1:%d/t/%s/" % (self.port, token)))
                width, height = [int(n) for n in data[member].split("/")[-2].split("x")]
                self.check_picture(data[member], width, height)
        status, headers, _ = self.get(path_of(data["installApkUrl"], self.port), method="HEAD")
        self.assertEqual((status, int(headers["content-length"])), (200, configuration.GAME_APK_SIZE))

    def test_other_regions_form(self):
        for query, package in (("openid=77&packageName=org.example.game", "org.example.game"),
                               ("openid=77", configuration.GAME_PACKAGE),
                               ("openid=77&packageName=", configuration.GAME_PACKAGE)):
            with self.subTest(query=query):
                value = self.configuration(fresh_key(), "voz/properties?" + query)
                self.assertEqual((value["openid"], value["runapp"]), ("77", package))
                app = value["result"][0]
                self.assertEqual(app["app_package_name"], package)
                self.assertTrue(all(isinstance(v, str) for v in app.values()))
                self.assertEqual({k: type(value[k]) for k in ("ad", "cleanmodel", "runappstore", "root")},
                                 {"ad": int, "cleanmodel": int, "runappstore": int, "root": bool})
                self.check_picture(value["shortcuturl"], 48, 48)
                self.check_picture(value["launch_V"], 108, 192)

    def check_list_package(self, url, game):
        path = path_of(url, self.port)
        self.assertTrue(path.startswith("/t/"), path)
        self.assertGreaterEqual(game["size"], 1 << 20)
        status, headers, _ = self.get(path, method="HEAD")
        self.assertEqual((status, int(headers["content-length"])), (200, game["size"]))
        first, last = game["size"] - 1000, game["size"] - 1
        status, headers, body = self.get(path, {"Range": "bytes=%d-" % first})
        self.assertEqual((status, headers["content-range"]), (206, "bytes %d-%d/%d" % (first, last, game["size"])))
        self.assertEqual(body, generated_bytes(first, 1000, game["seed"]))

    def test_game_list_openids(self):
        apk, xapk = configuration.LIST_GAMES["apk"], configuration.LIST_GAMES["xapk"]
        self.assertNotEqual(apk["size"], xapk["size"])
        for openid, games in (("4242400", [apk, xapk]), ("4242401", [apk]), ("4242402", [xapk])):
            with self.subTest(openid=openid):
                token = fresh_key()
                value = self.configuration(token, "voz/properties?openid=" + openid)
                result = value["result"]
                self.assertEqual([app["app_package_name"] for app in result], [g["package"] for g in games])
                self.assertEqual(value["runapp"], games[-1]["package"])
                for app, game in zip(result, games):
                    self.assertEqual((app["gamename"], app["xapk"], app["from_appstore"], app["resolution"]),
                                     (game["name"], "1" if game["xapk"] else "0", "0", game["resolution"]))
                    self.assertNotIn("gameid", app)
                    self.assertTrue(app["app_download_url"].endswith("." + ("xapk" if game["xapk"] else "apk")))
                    self.check_list_package(app["app_download_url"], game)

                data = self.configuration(token, "player_files/openidconfig/%s.data" % openid)["data"]
                self.assertNotIn("gameid", data)
                self.assertEqual((data["packageName"], data["installFileName"], data["xapk"], data["resolution"]),
                                 (games[0]["package"], games[0]["name"], 1 if games[0]["xapk"] else 0,
                                  games[0]["resolution"]))
                self.check_list_package(data["installApkUrl"], games[0])
        # Every other open id keeps the game with its id.
        self.assertEqual(self.configuration(fresh_key(), "voz/properties?openid=4242403")["result"][0]["gameid"],
                         str(configuration.GAME_ID))

    def test_game_announce_setting_makes_the_list_packages_announce_that_size(self):
        announced = (1 << 32) + 10 ** 7
        apk = configuration.LIST_GAMES["apk"]
        for prefix in ("set/game-announce=%d/" % announced, ""):
            with self.subTest(prefix=prefix):
                token = fresh_key()
                if not prefix:
                    self.assertEqual(self.get("/t/%s/settings" % token, method="POST",
                                              body=json.dumps({"game-announce": str(announced)}).encode())[0], 200)
                urls = [self.configuration(token, prefix + "voz/properties?openid=4242401")["result"][0][
                            "app_download_url"],
                        self.configuration(token, prefix + "player_files/openidconfig/4242401.data")["data"][
                            "installApkUrl"]]
                for url in urls:
                    path = path_of(url, self.port)
                    self.assertIn("/fault/announce/%d/" % announced, path)
                    status, headers, _ = self.get(path, method="HEAD")
                    self.assertEqual((status, int(headers["content-length"])), (200, announced))
                    status, _, body = self.get(path)
                    self.assertEqual((status, len(body)), (200, apk["size"]))
        self.assertEqual(self.get("/t/%s/set/game-announce=-1/voz/properties?openid=4242401" % fresh_key())[0], 400)

    def test_bad_openid_requests(self):
        token = fresh_key()
        for path, status in (("/t/%s/voz/properties" % token, 400), ("/t/%s/voz/properties?packageName=a" % token, 400),
                             ("/t/%s/player_files/openidconfig/12345.json" % token, 404),
                             ("/t/%s/player_files/openidconfig/.data" % token, 404)):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], status)

    def test_pictures_decode_to_the_documented_colours(self):
        convert = shutil.which("convert")
        if convert is None:
            self.skipTest("ImageMagick's convert is not installed")
        for kind, tolerance in (("png", 0), ("jpg", 2)):
            with self.subTest(kind=kind):
                _, body = self.fetch_picture("http://127.0.0.1:%d/pictures/37x21/sample.%s" % (self.port, kind))
                decoded = subprocess.run([convert, "%s:-" % kind, "-depth", "8", "rgb:-"], input=body,
                                         capture_output=True, timeout=60, check=True).stdout
                self.assertEqual(len(decoded), 37 * 21 * 3)
                seed = pictures.seed_of("sample")
                for x, y in ((0, 0), (9, 17), (36, 20), (20, 8)):
                    expected = pictures.pixel_colour(x, y, seed)
                    got = decoded[(y * 37 + x) * 3:(y * 37 + x) * 3 + 3]
                    self.assertTrue(all(abs(a - b) <= tolerance for a, b in zip(got, expected)), (x, y, got, expected))

    def test_picture_paths(self):
        for path, status in (("/pictures/1x1/a.png", 200), ("/pictures/2048x1/a.jpg", 200),
                             ("/pictures/0x5/a.png", 404), ("/pictures/2049x5/a.png", 404),
                             ("/pictures/5x5/a.gif", 404), ("/pictures/5/a.png", 404), ("/pictures/5x5/.png", 404)):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], status)


class ReplyFaultTest(ConfigurationServer):
    EDITION = "kq/tarvelex"
    REGION = "player_files/openidconfig/12345.data"
    PROPERTIES = "voz/properties?openid=12345"

    def reply(self, token, setting, path):
        prefix = "set/%s/" % setting if setting else ""
        return raw_get(self.port, "/t/%s/%s%s" % (token, prefix, path))

    def sound(self, path):
        return self.configuration(fresh_key(), path)

    def test_body_faults(self):
        def edition_members(value):
            return {k for edition in value.values() for k in edition}

        cases = [
            # (setting, path, check of the decoded reply or None for undecodable)
            ("config=malformed", self.EDITION, None),
            ("config=missing-members", self.EDITION, lambda v: self.assertEqual(edition_members(v), {"url"})),
            ("config=no-editions", self.EDITION, lambda v: self.assertEqual(v, {})),
            ("config=not-object", self.EDITION, lambda v: self.assertIsInstance(v, list)),
            ("openid=malformed", self.REGION, None),
            ("openid=missing-members", self.REGION,
             lambda v: self.assertFalse({"packageName", "installApkUrl", "installFileName"} & set(v["data"]))),
            ("openid=not-object", self.PROPERTIES, lambda v: self.assertIsInstance(v, list)),
            ("openid=missing-members", self.PROPERTIES,
             lambda v: self.assertEqual(set(v), {"code", "ad", "cleanmodel", "runappstore", "root"})),
        ]
        for setting, path, check in cases:
            with self.subTest(setting=setting, path=path):
                status, _, body, _ = self.reply(fresh_key(), setting, path)
                self.assertEqual(status, 200)
                if check is None:
                    self.assertTrue(body)
                    with self.assertRaises(ValueError):
                        json.loads(body)
                else:
                    check(json.loads(body))

    def test_wrong_types_change_every_member_read(self):
        def leaves(value):
            if isinstance(value, dict) and "data" in value:
                return value["data"]
            if isinstance(value, dict) and "voz9" in value:
                return value["voz9"]
            return {k: v for k, v in value.items() if k not in ("code", "msg", "openid")}

        setting_of = {self.EDITION: "config", self.REGION: "openid", self.PROPERTIES: "openid"}
        for path, setting in setting_of.items():
            with self.subTest(path=path):
                sound = leaves(self.sound(path))
                status, _, body, _ = self.reply(fresh_key(), setting + "=wrong-types", path)
                retyped = leaves(json.loads(body))
                self.assertEqual(set(retyped), set(sound))
                for member in sound:
                    self.assertNotEqual(type(retyped[member]), type(sound[member]), member)

    def test_hostile_names_replace_only_the_file_name_texts(self):
        cases = [
            (self.EDITION, "config", lambda v: [e["ver"] for e in v.values()], "\\..\\..\\vantor-victim.txt\0"),
            (self.REGION, "openid", lambda v: [v["data"]["desktopGameName"]], "StartUp\\pwn.bat\0"),
            (self.REGION, "openid", lambda v: [v["data"]["installFileName"]], "..\\pwn.bat\0"),
            (self.PROPERTIES, "openid", lambda v: [v["shortcutname"]], "StartUp\\pwn.bat\0"),
            (self.PROPERTIES, "openid", lambda v: [app["gamename"] for app in v["result"]], "..\\pwn.bat\0"),
        ]
        for path, name, texts, ending in cases:
            with self.subTest(path=path, ending=ending):
                status, _, body, _ = self.reply(fresh_key(), name + "=hostile-names", path)
                self.assertEqual(status, 200)
                hostile, sound = json.loads(body), self.sound(path)
                self.assertTrue(texts(hostile))
                for text in texts(hostile):
                    self.assertTrue(text.endswith(ending), text)
                # The URLs and everything else stay sound, so the road can still be walked.
                self.assertEqual(json.dumps(hostile).count("http"), json.dumps(sound).count("http"))

    def test_status_empty_slow_and_no_reply(self):
        for path, name in ((self.EDITION, "config"), (self.REGION, "openid"), (self.PROPERTIES, "openid")):
            with self.subTest(path=path):
                status, _, body, _ = self.reply(fresh_key(), name + "=status-500", path)
                self.assertEqual(status, 500)
                status, headers, body, _ = self.reply(fresh_key(), name + "=empty", path)
                self.assertEqual((status, headers["content-length"], body), (200, "0", b""))
                token = fresh_key()
                started = time.monotonic()
                status, _, body, _ = self.reply(token, name + "=slow-300", path)
                self.assertGreaterEqual(time.monotonic() - started, 0.3)
                self.assertEqual((status, json.loads(body)), (200, json.loads(self.reply(token, "", path)[2])))
                started = time.monotonic()
                status = self.reply(fresh_key(), name + "=slow-200,status-503", path)[0]
                self.assertEqual(status, 503)
                self.assertGreaterEqual(time.monotonic() - started, 0.2)
                with socket.create_connection(("127.0.0.1", self.port), timeout=30) as connection:
                    connection.sendall(("GET /t/%s/set/%s=no-reply/%s HTTP/1.1\r\nHost: x\r\n\r\n"
                                        % (fresh_key(), name, path)).encode())
                    self.assertEqual(connection.recv(100), b"")

    def test_faults_stay_with_their_reply(self):
        token = fresh_key()
        # A configuration fault leaves the per-openid reply and the packages alone, and the other way round.
        self.assertEqual(self.reply(token, "config=status-500", self.REGION)[0], 200)
        self.assertEqual(self.reply(token, "openid=status-500", self.EDITION)[0], 200)
        self.assertEqual(self.reply(token, "config=status-500", "download/release/kqinst9.0.exe")[2],
                         self.builds["signed"])

    def test_stored_settings(self):
        token, other = fresh_key(), fresh_key()
        status, _, body = self.get("/t/%s/settings" % token, method="POST",
                                   body=json.dumps({"config": "status-502", "package": "unsigned"}).encode())
        self.assertEqual((status, json.loads(body)), (200, {"config": "status-502", "package": "unsigned"}))
        self.assertEqual(self.reply(token, "", self.EDITION)[0], 502)
        self.assertEqual(self.reply(other, "", self.EDITION)[0], 200)
        # The path wins over what is stored.
        status, _, body, _ = self.reply(token, "config=none", self.EDITION)
        self.assertEqual(status, 200)
        self.assertIn("/download/unsigned/", json.loads(body)["voz9"]["url"])
        self.assertEqual(json.loads(self.get("/t/%s/settings" % token)[2])["config"], "status-502")
        # Refused settings leave the stored ones as they were.
        for bad in (b"{", b"[]", b'{"config": "sometimes"}', b'{"package": "signed-twice"}', b'{"colour": "red"}',
                    b'{"config": 5}'):
            with self.subTest(body=bad):
                self.assertEqual(self.get("/t/%s/settings" % token, method="POST", body=bad)[0], 400)
        self.assertEqual(self.reply(token, "", self.EDITION)[0], 502)
        self.get("/t/%s/settings" % token, method="POST", body=b"{}")
        self.assertEqual(self.reply(token, "", self.EDITION)[0], 200)

    def test_rate_setting_paces_the_files_under_the_token(self):
        token = fresh_key()
        path = "gen/65536/7"
        started = time.monotonic()
        status, _, body, _ = self.reply(token, "rate=32768", path)
        paced = time.monotonic() - started
        self.assertEqual((status, body), (200, generated_bytes(0, 65536, 7)))
        self.assertGreater(paced, 1.5)
        # A fault prefix's own rate wins; the configuration replies are never paced.
        started = time.monotonic()
        self.assertEqual(self.reply(token, "rate=1024", "fault/rate/10000000/" + path)[2], body)
        self.assertEqual(self.reply(token, "rate=1024", self.EDITION)[0], 200)
        self.assertLess(time.monotonic() - started, 1.5)
        # Stored, it paces every request of the token until it is replaced.
        self.get("/t/%s/settings" % token, method="POST", body=b'{"rate": "32768"}')
        started = time.monotonic()
        self.assertEqual(self.reply(token, "", path)[2], body)
        self.assertGreater(time.monotonic() - started, 1.5)
        self.get("/t/%s/settings" % token, method="POST", body=b'{"rate": "0"}')
        started = time.monotonic()
        self.assertEqual(self.reply(token, "", path)[2], body)
        self.assertLess(time.monotonic() - started, 1.5)

    def test_bad_setting_paths(self):
        for setting in ("config", "config=often", "package=gold", "colour=red", "config=status-99",
                        "config=slow-9999999", "=none", "rate=fast", "rate=-5", "rate=99999999999999"):
            with self.subTest(setting=setting):
                status, _, body, _ = self.reply(fresh_key(), setting, self.EDITION)
                self.assertEqual(status, 400)
                self.assertIn(b"bad setting", body)


class PackagePlacementTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.addCleanup(self._folder.cleanup)
        self.builds_folder = os.path.join(self._folder.name, "builds")
        self.root = os.path.join(self._folder.name, "root")
        os.makedirs(self.root)

    def read(self, *parts):
        with open(os.path.join(self.root, "download", *parts), "rb") as stream:
            return stream.read()

    def test_places_every_name_of_every_kind(self):
        builds = make_builds(self.builds_folder)
        written = place_packages(self.builds_folder, self.root)
        self.assertEqual(len(written), len(BUILDS) * len(configuration.RELEASE_FILES))
        for kind, folder in (("signed", "release"), ("unsigned", "unsigned"), ("tampered", "tampered"),
                             ("other-name", "other-name"), ("untrusted-root", "untrusted-root"),
                             ("self-signed", "self-signed")):
            for name in configuration.RELEASE_FILES:
                self.assertEqual(self.read(folder, name), builds[kind])

    def test_replaces_stale_copies_only(self):
        make_builds(self.builds_folder, b"old")
        place_packages(self.builds_folder, self.root)
        self.assertEqual(place_packages(self.builds_folder, self.root), [])
        later = time.time() + 10
        newer = make_builds(self.builds_folder, b"new")
        for name in BUILDS.values():
            os.utime(os.path.join(self.builds_folder, name), (later, later))
        self.assertEqual(len(place_packages(self.builds_folder, self.root)),
                         len(BUILDS) * len(configuration.RELEASE_FILES))
        self.assertEqual(self.read("release", "kqinst9.0.exe"), newer["signed"])

    def test_missing_builds_place_nothing(self):
        self.assertEqual(place_packages(os.path.join(self._folder.name, "none"), self.root), [])
        os.makedirs(self.builds_folder)
        with open(os.path.join(self.builds_folder, BUILDS["unsigned"]), "wb") as stream:
            stream.write(b"MZ only unsigned")
        place_packages(self.builds_folder, self.root)
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "download"))), ["unsigned"])

    def test_wrapper_serves_the_builds(self):
        builds = make_builds(self.builds_folder)
        script = ("import os, urllib.request\n"
                  "print(urllib.request.urlopen(os.environ['VANTOR_STANDIN_URL'] + "
                  "'/t/x/download/tampered/kqinst4.0.exe').read().decode())\n")
        env = dict(os.environ, VANTOR_STANDIN_PACKAGES=self.builds_folder)
        env.pop("VANTOR_STANDIN_ROOT", None)
        result = subprocess.run(["bash", WITH_STANDIN, sys.executable, "-c", script],
                                capture_output=True, timeout=60, env=env)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, builds["tampered"].strip()), result.stderr)


class HttpsListenersTest(unittest.TestCase):
    """serve.py --tls-certificates: one HTTPS listener per server certificate,
    all in front of one service. The certificates are made afresh with the
    build's script."""

    @classmethod
    def setUpClass(cls):
        cls._folder = tempfile.TemporaryDirectory()
        cls.certificates = cls._folder.name
        subprocess.run(["bash", os.path.join(HERE, "..", "installer_standin", "make_test_chain.sh"),
                        shutil.which("openssl"), cls.certificates, "Test Publisher"], check=True,
                       stdin=subprocess.DEVNULL, timeout=300)
        cls.root = tempfile.TemporaryDirectory()
        cls.https_ports = os.path.join(cls.certificates, "https-ports")
        cls.server = ServerProcess(cls.root.name, ["--tls-certificates", cls.certificates,
                                                   "--https-port-file", cls.https_ports]).__enter__()
        with open(cls.https_ports) as stream:
            cls.ports = dict((name, int(port)) for name, port in (line.split() for line in stream))

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)
        cls.root.cleanup()
        cls._folder.cleanup()

    def fetch(self, listener, path):
        context = ssl.create_default_context(cafile=os.path.join(self.certificates, "test-root.crt"))
        connection = http.client.HTTPSConnection("localhost", self.ports[listener], timeout=30, context=context)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def test_every_listener_is_written_down(self):
        self.assertEqual(sorted(self.ports), sorted(["trusted", "other-name", "expired", "self-signed"]))

    def test_only_the_trusted_certificate_passes_a_verifying_client(self):
        rows = [("trusted", None), ("other-name", "match"), ("expired", "expired"), ("self-signed", "self")]
        for listener, refusal in rows:
            with self.subTest(listener=listener):
                if refusal is None:
                    status, body = self.fetch(listener, "/gen/100/5")
                    self.assertEqual((status, body), (200, generated_bytes(0, 100, 5)))
                else:
                    with self.assertRaises(ssl.SSLCertVerificationError) as caught:
                        self.fetch(listener, "/gen/100/5")
                    self.assertIn(refusal, str(caught.exception))

    def test_listeners_share_the_journal_and_name_each_other_in_replies(self):
        key = fresh_key()
        status, _ = self.fetch("trusted", "/t/%s/gen/10/1" % key)
        self.assertEqual(status, 200)
        status, _, body = request(self.server.port, "GET", "/t/%s/requests" % key)
        self.assertEqual([entry["path"] for entry in json.loads(body)], ["/t/%s/gen/10/1" % key])
        status, _, body = request(self.server.port, "GET",
                                  "/t/%s/set/package-via=expired/set/spare-via=trusted/kq/tarvelex" % key)
        edition = json.loads(body)["voz9"]
        self.assertTrue(edition["url"].startswith("https://localhost:%d/t/%s/" % (self.ports["expired"], key)))
        self.assertTrue(edition["url_spare"].startswith("https://localhost:%d/t/%s/" % (self.ports["trusted"], key)))
        status, _, _ = request(self.server.port, "GET", "/t/%s/set/package-via=elsewhere/kq/tarvelex" % key)
        self.assertEqual(status, 400)


if __name__ == "__main__":
    unittest.main()
