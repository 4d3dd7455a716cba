#!/usr/bin/python3
"""The size tools on a small link map and on small PE headers, each with one thing to find."""
import os
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_shipped_size  # noqa: E402
import map_sizes  # noqa: E402

# The shapes GNU ld writes: an input section on one line, a long section name
# with its address and size on the next, fill, symbols, and sections that do
# not reach the file.
MAP = """Archive member included to satisfy reference by file (symbol)

lib/liba.a(one.o)  main.o (one)

Linker script and memory map

LOAD main.o
.text           0x00401000     0x1000
 *(.text)
 .text          0x00401000      0x100 main.o
                0x00401000                main
 .text          0x00401100      0x200 lib/liba.a(one.o)
 .text$_ZN4long4nameEv
                0x00401300       0x40 lib/liba.a(two.o)
 *fill*         0x00401340       0x10
 .text          0x00401350        0x0 lib/libempty.a(none.o)
.rdata          0x00402000      0x200
 .rdata         0x00402000       0x30 lib/liba.a(one.o)
.bss            0x00403000      0x100
 .bss           0x00403000      0x100 lib/liba.a(one.o)
.debug_info     0x00404000      0x500
 .debug_info    0x00404000      0x500 main.o
"""


def pe_image(section_names, symbols=0):
    """MZ and PE headers, no optional header, and the sections named (long names in a string table)."""
    strings = b""
    table = b""
    for name in section_names:
        raw = name.encode()
        if len(raw) > 8:
            raw = f"/{4 + len(strings)}".encode()
            strings += name.encode() + b"\0"
        table += raw.ljust(8, b"\0") + bytes(32)
    pe = 0x40
    headers_end = pe + 24 + len(table)
    symbol_table = headers_end if strings or symbols else 0
    coff = struct.pack("<HHIIIHH", 0x14c, len(section_names), 0, symbol_table, symbols, 0, 0)
    head = bytearray(b"MZ".ljust(pe, b"\0"))
    struct.pack_into("<I", head, 0x3C, pe)
    image = bytes(head) + b"PE\0\0" + coff + table
    if symbol_table:
        image += bytes(18 * symbols) + struct.pack("<I", 4 + len(strings)) + strings
    return image


class MapSizesTest(unittest.TestCase):
    def setUp(self):
        handle, self.path = tempfile.mkstemp(suffix=".map")
        with os.fdopen(handle, "w") as f:
            f.write(MAP)

    def tearDown(self):
        os.remove(self.path)

    def test_counts_each_input_section_under_its_output_section(self):
        found = sorted((section, map_sizes.owner(name, "object"), size)
                       for section, name, size in map_sizes.contributions(self.path) if size)
        self.assertEqual(found, [
            ("bss", "liba.a(one.o)", 0x100),
            ("debug_info", "main.o", 0x500),
            ("rdata", "liba.a(one.o)", 0x30),
            ("text", "liba.a(one.o)", 0x200),
            ("text", "liba.a(two.o)", 0x40),
            ("text", "main.o", 0x100),
        ])

    def test_library_table_counts_only_what_ships(self):
        rows = check_shipped_size.library_table(self.path)
        self.assertEqual([row.split() for row in rows], [[str(0x200 + 0x40 + 0x30), "liba.a"], [str(0x100), "main.o"]])


class PeProblemsTest(unittest.TestCase):
    def problems(self, image):
        handle, path = tempfile.mkstemp(suffix=".exe")
        with os.fdopen(handle, "wb") as f:
            f.write(image)
        try:
            return check_shipped_size.pe_problems(path)
        finally:
            os.remove(path)

    def test_stripped_image_passes_with_long_unwind_section_name(self):
        self.assertEqual(self.problems(pe_image([".text", ".rdata", ".eh_frame"])), [])

    def test_names_symbols_debug_sections_and_other_files(self):
        rows = [
            ("debug information", pe_image([".text", ".debug_info"]), ["carries section .debug_info"]),
            ("stabs", pe_image([".text", ".stab"]), ["carries section .stab"]),
            ("symbols", pe_image([".text"], symbols=3), ["carries a symbol table (3 symbols)"]),
            ("no PE", b"ZM" + bytes(100), ["not a PE image (no MZ header)"]),
        ]
        for what, image, expected in rows:
            with self.subTest(what):
                self.assertEqual(self.problems(image), expected)

if __name__ == "__main__":
    unittest.main()
