#pragma once

#include <cstdint>

class PixStreamReader;

// Reads the text parts of PNM and PGX files: decimal numbers between
// whitespace, optionally with '#' comments running to the end of a line.
class JasTextScanner {
public:
    JasTextScanner(PixStreamReader& reader, bool allowComments);

    // The next non-space character, or -1 at the end.
    int NextToken();
    // Skips whitespace (and comments), then reads an unsigned decimal
    // number; the one character after it is consumed, as PNM headers want.
    // False at the end, on a non-digit and on a value beyond maxValue.
    bool ReadNumber(uint32_t& value, uint32_t maxValue);
    // The next '0' or '1' (plain PBM samples need no separators).
    bool ReadBit(uint32_t& bit);

private:
    int Next();

    PixStreamReader& reader_;
    bool allowComments_;
};
