"""The byte pattern of generated files.

Byte i (0-based offset) of /gen/<size>/<seed> is, in unsigned 64-bit
arithmetic (wrapping):

    f(n)    = ((n * 2654435761 + seed * 2246822519) >> 13) & 0xFF
    byte(i) = f(i) ^ f(i >> 21)

In C++:

    uint8_t f(uint64_t n, uint64_t seed)
    { return uint8_t((n * 2654435761ull + seed * 2246822519ull) >> 13); }
    uint8_t generatedByte(uint64_t i, uint64_t seed)
    { return f(i, seed) ^ f(i >> 21, seed); }

f(n) depends only on n mod 2^21, so f alone would repeat every 2 MiB and could
not reveal a part written 2 MiB off; the second term changes with every 2 MiB
block and stretches the period to 2^42 bytes. The seed is multiplied so that
neighbouring seeds give unrelated-looking bytes (added plainly, seeds 1 and 2
would differ in a handful of bytes). Seeds equal modulo 2^21 give equal files.

Serving must keep up with a download benchmark, so bytes are not computed one
by one: both multipliers are odd, so f for a seed is the seed-0 table rotated
by (seed * 2246822519) * 2654435761^-1 (mod 2^21), and a 2 MiB block is that
rotated table XOR one key, which bytes.translate applies at C speed.
"""

import functools

MULTIPLIER = 2654435761
SEED_MULTIPLIER = 2246822519
BLOCK_BITS = 21
BLOCK_SIZE = 1 << BLOCK_BITS
_BLOCK_MASK = BLOCK_SIZE - 1
_MASK64 = (1 << 64) - 1


def reference_byte(offset, seed):
    """The definition, byte by byte: slow, for checking the fast path."""

    def f(n):
        return (((n * MULTIPLIER + seed * SEED_MULTIPLIER) & _MASK64) >> 13) & 0xFF

    return f(offset) ^ f(offset >> BLOCK_BITS)


@functools.lru_cache(maxsize=1)
def _seed_zero_table():
    return bytes(((n * MULTIPLIER) >> 13) & 0xFF for n in range(BLOCK_SIZE))


@functools.lru_cache(maxsize=1)
def _xor_tables():
    return [bytes(value ^ key for value in range(256)) for key in range(256)]


class GeneratedPattern:
    """The pattern of one seed; immutable, shared between request threads."""

    def __init__(self, seed):
        self.seed = seed
        base = _seed_zero_table()
        offset = (seed * SEED_MULTIPLIER) & _BLOCK_MASK
        rotation = (offset * pow(MULTIPLIER, -1, BLOCK_SIZE)) & _BLOCK_MASK
        # f(n) for n in 0 .. 2^21-1: the seed-0 table rotated.
        self._f = base[rotation:] + base[:rotation]

    def read(self, offset, length):
        """Returns `length` bytes from `offset`."""
        pieces = []
        while length > 0:
            block = offset >> BLOCK_BITS
            inner = offset & _BLOCK_MASK
            take = min(length, BLOCK_SIZE - inner)
            key = self._f[block & _BLOCK_MASK]
            pieces.append(self._f[inner:inner + take].translate(_xor_tables()[key]))
            offset += take
            length -= take
        return b"".join(pieces)


@functools.lru_cache(maxsize=16)
def pattern_for_seed(seed):
    return GeneratedPattern(seed)
