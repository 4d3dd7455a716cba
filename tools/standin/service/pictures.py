"""Small PNG and JPEG pictures made on request, for the per-openid
configuration's picture URLs (start-up pictures, wallpaper, game icon).

Both show the same colour gradient over 8x8 tiles, so a decoder that gets a
tile wrong shows up in a pixel comparison. Both are written to be larger than
MIN_PICTURE_BYTES: the installer accepts a picture fetched over its second
transfer route only when the file is larger than 5120 bytes, so a stand-in
picture must not be refused for its size alone.

The PNG is 8-bit RGB, stored without compression. The JPEG is a baseline,
4:4:4 YCbCr file in which every 8x8 block carries only its DC coefficient
(one colour per block), which keeps the encoder a page long; a comment
segment pads it to the minimum size.
"""

import functools
import struct
import zlib

MIN_PICTURE_BYTES = 6 * 1024
MAX_SIDE = 2048
TILE = 8


def tile_colour(column, row, seed):
    """RGB of the 8x8 tile at (column, row): a gradient shifted by the seed."""
    return ((column * 24 + seed * 40) % 256, (row * 24 + seed * 90) % 256, (column * 8 + row * 8 + 128) % 256)


def pixel_colour(x, y, seed):
    return tile_colour(x // TILE, y // TILE, seed)


# -- PNG -------------------------------------------------------------------

def _png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def _png(width, height, seed):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(pixel_colour(x, y, seed))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    chunks = [_png_chunk(b"IHDR", header), _png_chunk(b"IDAT", zlib.compress(bytes(rows), 0))]
    size = 8 + sum(len(c) for c in chunks) + 12
    if size < MIN_PICTURE_BYTES:
        padding = b"Comment\0" + b"." * (MIN_PICTURE_BYTES - size)
        chunks.append(_png_chunk(b"tEXt", padding))
    chunks.append(_png_chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


# -- JPEG ------------------------------------------------------------------

# The DC table of the standard's example luminance tables (lengths 1..16).
_DC_COUNTS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
_DC_SYMBOLS = list(range(12))
# Every block ends right after its DC value, so the AC table needs the
# end-of-block symbol only; a second symbol keeps every code below all ones.
_AC_COUNTS = [0, 2] + [0] * 14
_AC_SYMBOLS = [0x00, 0xF0]
_DC_QUANT = 8  # the DC coefficient is 8 x (mean - 128): this makes it mean - 128


def _canonical_codes(counts, symbols):
    codes, code, index = {}, 0, 0
    for length, count in enumerate(counts, start=1):
        for _ in range(count):
            codes[symbols[index]] = (code, length)
            code += 1
            index += 1
        code <<= 1
    return codes


class _BitWriter:
    def __init__(self):
        self.out = bytearray()
        self._value = 0
        self._bits = 0

    def write(self, value, length):
        self._value = (self._value << length) | (value & ((1 << length) - 1))
        self._bits += length
        while self._bits >= 8:
            self._bits -= 8
            byte = (self._value >> self._bits) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0x00)  # byte stuffing
        self._value &= (1 << self._bits) - 1

    def flush(self):
        if self._bits:
            self.write((1 << (8 - self._bits)) - 1, 8 - self._bits)  # pad with one bits


def _segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def _ycbcr(red, green, blue):
    y = 0.299 * red + 0.587 * green + 0.114 * blue
    cb = 128 - 0.168736 * red - 0.331264 * green + 0.5 * blue
    cr = 128 + 0.5 * red - 0.418688 * green - 0.081312 * blue
    return [int(round(min(255.0, max(0.0, v)))) for v in (y, cb, cr)]


def _jpeg(width, height, seed):
    dc_codes = _canonical_codes(_DC_COUNTS, _DC_SYMBOLS)
    ac_codes = _canonical_codes(_AC_COUNTS, _AC_SYMBOLS)
    bits = _BitWriter()
    predictors = [0, 0, 0]
    for row in range((height + TILE - 1) // TILE):
        for column in range((width + TILE - 1) // TILE):
            for component, level in enumerate(_ycbcr(*tile_colour(column, row, seed))):
                dc = level - 128
                difference = dc - predictors[component]
                predictors[component] = dc
                category = abs(difference).bit_length()
                bits.write(*dc_codes[category])
                if category:
                    bits.write(difference if difference > 0 else difference - 1, category)
                bits.write(*ac_codes[0x00])
    bits.flush()

    quant = bytes([_DC_QUANT] + [1] * 63)
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"".join(
        struct.pack(">BBB", ident, 0x11, 0) for ident in (1, 2, 3))
    tables = (bytes([0x00]) + bytes(_DC_COUNTS) + bytes(_DC_SYMBOLS) +
              bytes([0x10]) + bytes(_AC_COUNTS) + bytes(_AC_SYMBOLS))
    scan = bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0])
    head = (b"\xff\xd8" + _segment(0xE0, b"JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00") +
            _segment(0xDB, b"\x00" + quant) + _segment(0xC0, frame) + _segment(0xC4, tables))
    tail = _segment(0xDA, scan) + bytes(bits.out) + b"\xff\xd9"
    missing = MIN_PICTURE_BYTES - len(head) - len(tail)
    while missing > 0:
        take = min(missing, 60000)
        head += _segment(0xFE, b"." * take)
        missing -= take + 4
    return head + tail


_MAKERS = {"png": (_png, "image/png"), "jpg": (_jpeg, "image/jpeg"), "jpeg": (_jpeg, "image/jpeg")}


@functools.lru_cache(maxsize=64)
def picture(width, height, kind, seed):
    """(bytes, content type) of a picture, or None for an unknown kind or a
    size out of range."""
    maker = _MAKERS.get(kind)
    if maker is None or not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
        return None
    return maker[0](width, height, seed), maker[1]


def seed_of(name):
    """A small seed from a picture's name, so that different pictures differ."""
    return zlib.crc32(name.encode("utf-8")) % 97


def parse_picture_path(size_text, file_name):
    """("<w>x<h>", "<name>.<kind>") -> (width, height, kind, seed), or None."""
    width_text, _, height_text = size_text.partition("x")
    stem, dot, kind = file_name.rpartition(".")
    if not (width_text.isdigit() and height_text.isdigit() and dot and stem):
        return None
    return int(width_text), int(height_text), kind.lower(), seed_of(stem)
