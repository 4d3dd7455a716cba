/*
 * Splits text into tokens: NextToken skips what lies between them, ReadNumber and ReadBit build on
 * it, and all take bytes one at a time through Next, with no way to step back.
 */
#include "image/jpeg2000/jas_text_scanner.h"

#include "image/stream/pix_stream_reader.h"

namespace {

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

JasTextScanner::JasTextScanner(PixStreamReader& reader, bool allowComments)
    : reader_(reader), allowComments_(allowComments)
{
}

int JasTextScanner::Next()
{
    if (reader_.Remaining() == 0) {
        return -1;
    }
    return reader_.ReadU8();
}

int JasTextScanner::NextToken()
{
    for (;;) {
        int c = Next();
        if (c == '#' && allowComments_) {
            while (c != -1 && c != '\n' && c != '\r') {
                c = Next();
            }
            // If the comment ran to the end of the data, the following Next gives -1 again, which
            // is no space, so the loop ends.
            continue;
        }
        if (!isSpace(c)) {
            return c;
        }
    }
}

bool JasTextScanner::ReadNumber(uint32_t& value, uint32_t maxValue)
{
    int c = NextToken();
    if (!isDigit(c)) {
        return false;
    }
    uint64_t total = 0;
    while (isDigit(c)) {
        // The sum needs 64 bits: total is at most 4294967295 here, and ten times that plus 9 would
        // wrap in 32.
        total = total * 10 + static_cast<uint32_t>(c - '0');
        if (total > maxValue) {
            return false;
        }
        c = Next();
    }
    value = static_cast<uint32_t>(total);
    return true;
}

bool JasTextScanner::ReadBit(uint32_t& bit)
{
    const int c = NextToken();
    if (c != '0' && c != '1') {
        return false;
    }
    bit = static_cast<uint32_t>(c - '0');
    return true;
}
