"""Reading request bodies: Content-Length or chunked transfer coding."""


class BodyError(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def _read_exactly(stream, count):
    data = stream.read(count)
    if len(data) != count:
        raise BodyError(400, "body ended early")
    return data


def _read_chunked(stream, limit):
    pieces, total = [], 0
    while True:
        line = stream.readline(1024)
        if not line.endswith(b"\n"):
            raise BodyError(400, "bad chunk size line")
        try:
            size = int(line.split(b";", 1)[0].strip(), 16)
        except ValueError:
            raise BodyError(400, "bad chunk size line") from None
        if size == 0:
            # Trailer lines up to the empty one.
            while stream.readline(1024) not in (b"\r\n", b"\n", b""):
                pass
            return b"".join(pieces)
        total += size
        if total > limit:
            raise BodyError(413, "body larger than %d bytes" % limit)
        pieces.append(_read_exactly(stream, size))
        stream.readline(1024)  # the CRLF after the chunk


def read_body(handler, limit):
    """The request body, at most `limit` bytes; raises BodyError."""
    if "chunked" in handler.headers.get("Transfer-Encoding", "").lower():
        return _read_chunked(handler.rfile, limit)
    text = handler.headers.get("Content-Length")
    if text is None:
        return b""
    try:
        length = int(text)
    except ValueError:
        raise BodyError(400, "bad Content-Length") from None
    if length < 0:
        raise BodyError(400, "bad Content-Length")
    if length > limit:
        raise BodyError(413, "body larger than %d bytes" % limit)
    return _read_exactly(handler.rfile, length)
