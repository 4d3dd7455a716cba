/*
 * Checks a reply's status, Content-Range and length against the range that was requested. The
 * small readers share a position that each moves forward past what it accepts, so the parser is a
 * chain of calls that stops at the first mismatch. Text that cannot be parsed counts as a reply
 * that does not match.
 */
#include "downloader/engine/download/kq_mul_range_reply.h"

#include <cctype>

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusPartialContent = 206;

// Reads a decimal number at `at`; false without digits or past 2^63.
bool readNumber(const std::string& text, size_t& at, std::uint64_t& value)
{
    const size_t begin = at;
    value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Checked before multiplying, so that value * 10 + 9 still fits in 64 bits.
        if (value > (UINT64_MAX - 9) / 10) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
        ++at;
    }
    return at > begin;
}

bool readChar(const std::string& text, size_t& at, char expected)
{
    if (at < text.size() && text[at] == expected) {
        ++at;
        return true;
    }
    return false;
}

void skipBlanks(const std::string& text, size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
}

// "bytes <first>-<last>/<total>", blanks allowed around the parts.
bool parseContentRange(const std::string& text, std::uint64_t& first, std::uint64_t& last, std::uint64_t& total)
{
    size_t at = 0;
    skipBlanks(text, at);
    static const char kUnit[] = "bytes";
    for (const char* c = kUnit; *c != '\0'; ++c, ++at) {
        // Only the header's side is lowered, so the unit above must stay in lower case. "Bytes" is
        // accepted as well.
        if (at >= text.size() || std::tolower(static_cast<unsigned char>(text[at])) != *c) {
            return false;
        }
    }
    skipBlanks(text, at);
    if (!readNumber(text, at, first) || !readChar(text, at, '-') || !readNumber(text, at, last) ||
        !readChar(text, at, '/') || !readNumber(text, at, total)) {
        return false;
    }
    skipBlanks(text, at);
    // Trailing text makes the value invalid.
    return at == text.size();
}

}  // namespace

bool kqMulRangeReplyMatches(const KQMulRangeReply& reply, DWORD first, DWORD last, DWORD total)
{
    // Widened before the arithmetic: 0 to 4294967295 is 4294967296 bytes, which would wrap to 0 in
    // 32 bits.
    const std::uint64_t expectedLength = static_cast<std::uint64_t>(last) - first + 1;
    if (reply.status == kStatusPartialContent) {
        std::uint64_t replyFirst = 0;
        std::uint64_t replyLast = 0;
        std::uint64_t replyTotal = 0;
        if (!parseContentRange(reply.contentRange, replyFirst, replyLast, replyTotal)) {
            return false;
        }
        // A 206 may omit its length, but one that is given must agree: bytes 100-199 need 100.
        return replyFirst == first && replyLast == last && replyTotal == total &&
               (reply.contentLength < 0 || static_cast<std::uint64_t>(reply.contentLength) == expectedLength);
    }
    if (reply.status == kStatusOk) {
        // Without a Content-Range, the length is the only evidence of the file's size, so here it
        // is required.
        return first == 0 && last + 1 == total && reply.contentLength >= 0 &&
               static_cast<std::uint64_t>(reply.contentLength) == total;
    }
    return false;
}
