"""Byte sources that the content routes serve: a file on disk or generated
bytes. Both are read in chunks so that a 1 GiB file never sits in memory."""

import email.utils
import mimetypes
import os

from . import generated

CHUNK_SIZE = 64 * 1024


class FileSource:
    def __init__(self, path, stat_result):
        self.path = path
        self.size = stat_result.st_size
        self.content_type = mimetypes.guess_type(path)[0] or "application/octet-stream"
        self.etag = '"%x-%x"' % (stat_result.st_mtime_ns, stat_result.st_size)
        self.last_modified = email.utils.formatdate(stat_result.st_mtime, usegmt=True)

    def chunks(self, offset, length):
        with open(self.path, "rb") as stream:
            stream.seek(offset)
            while length > 0:
                data = stream.read(min(CHUNK_SIZE, length))
                if not data:
                    # The file shrank while being served: end short rather
                    # than pad with bytes that are not in it.
                    return
                length -= len(data)
                yield data


class GeneratedSource:
    content_type = "application/octet-stream"
    last_modified = None

    def __init__(self, size, seed):
        self.size = size
        self.etag = '"gen-%d-%d"' % (size, seed)
        self._pattern = generated.pattern_for_seed(seed)

    def chunks(self, offset, length):
        while length > 0:
            take = min(CHUNK_SIZE, length)
            yield self._pattern.read(offset, take)
            offset += take
            length -= take


def resolve_under(root, segments):
    """The path of `segments` below `root`, or None when it would leave `root`
    or names anything but a regular file."""
    if not segments or any(s in ("", ".", "..") or "/" in s or "\\" in s or "\0" in s
                           for s in segments):
        return None
    base = os.path.realpath(root)
    path = os.path.realpath(os.path.join(base, *segments))
    if os.path.commonpath([base, path]) != base:
        return None  # a symbolic link pointing out of the root
    return path


def open_file_source(root, segments):
    path = resolve_under(root, segments)
    if path is None:
        return None
    try:
        stat_result = os.stat(path)
    except OSError:
        return None
    if not os.path.isfile(path):
        return None
    return FileSource(path, stat_result)
