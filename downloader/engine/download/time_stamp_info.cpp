/*
 * Takes the stamped hash, its algorithm and the time text out of a time stamp's DER content, and
 * turns such a text into a FILETIME. These are two separate calls: the parser copies the time's
 * bytes as they are, so the form of the text and its calendar are checked only when it is
 * converted. The parser fills its output after the last element has been read, so a refused input
 * leaves the caller's structure as it was.
 */
#include "downloader/engine/download/time_stamp_info.h"

#include "downloader/engine/download/der_reader.h"

#include <cstddef>

namespace engine {
namespace {

constexpr std::size_t kSecondsDigits = 14;  // YYYYMMDDhhmmss

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Checked here rather than left to SystemTimeToFileTime, which not every
// platform holds to the calendar (Wine takes 29 February of any year).
bool isCalendarTime(const SYSTEMTIME& time)
{
    static const WORD kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.wMonth < 1 || time.wMonth > 12 || time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59) {
        return false;
    }
    // The month was checked above, so the index stays inside the table. For 29 February 2024 the
    // limit is 28 + 1 = 29 and the day passes; for 2023 it stays 28 and the day is refused.
    const WORD days = kDaysInMonth[time.wMonth - 1] + (time.wMonth == 2 && isLeapYear(time.wYear) ? 1 : 0);
    return time.wDay >= 1 && time.wDay <= days;
}

// The caller must have checked that the range lies inside the text and holds digits only. At most
// four digits are asked for, so the largest value, 9999, fits a WORD.
WORD digitsAt(const std::string& text, std::size_t at, std::size_t count)
{
    WORD value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        value = static_cast<WORD>(value * 10 + (text[i] - '0'));
    }
    return value;
}

}  // namespace

bool parseTimeStampInfo(const std::vector<std::uint8_t>& der, TimeStampInfo& out)
{
    DerReader whole(der);
    DerReader info;
    DerReader version;
    DerReader policy;
    DerReader messageImprint;
    DerReader algorithm;
    DerReader algorithmOid;
    DerReader imprint;
    DerReader serialNumber;
    DerReader time;
    // Each take consumes the next element of its reader, so the order of these conditions is the
    // order of the fields and must not change. A size of 0 after a take means nothing follows the
    // element. The algorithm may hold one further element after its identifier, its parameters,
    // which is skipped; a second one fails the parse.
    if (!whole.take(kDerSequence, info) || whole.size() != 0 || !info.take(kDerInteger, version) ||
        version.size() == 0 || !info.take(kDerObjectId, policy) || policy.size() == 0 ||
        !info.take(kDerSequence, messageImprint) || !messageImprint.take(kDerSequence, algorithm) ||
        !algorithm.take(kDerObjectId, algorithmOid) || algorithmOid.size() == 0 ||
        (algorithm.size() != 0 && !algorithm.skip()) || algorithm.size() != 0 ||
        !messageImprint.take(kDerOctetString, imprint) || messageImprint.size() != 0 ||
        !info.take(kDerInteger, serialNumber) || serialNumber.size() == 0 ||
        !info.take(kDerGeneralizedTime, time)) {
        return false;
    }
    // accuracy, ordering, nonce, tsa and extensions, none of which is needed.
    while (info.size() != 0) {
        if (!info.skip()) {
            return false;
        }
    }
    out.imprintAlgorithmOid = algorithmOid.bytes();
    out.imprint = imprint.bytes();
    out.generalizedTime.assign(time.data(), time.data() + time.size());
    return true;
}

bool generalizedTimeToFileTime(const std::string& text, FILETIME& out)
{
    // The shortest valid text has 14 digits and the 'Z', 15 characters. This check also keeps the
    // fixed positions read below inside the text.
    if (text.size() < kSecondsDigits + 1 || text.back() != 'Z') {
        return false;
    }
    for (std::size_t i = 0; i < kSecondsDigits; ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    const std::size_t fractionEnd = text.size() - 1;
    // Without a fraction the 'Z' stands at index 14. In "20240229123456.5Z" it stands at 16, so
    // index 14 must be the point and index 15 a digit; a 'Z' at 15 would mean a point with no
    // digits after it.
    if (fractionEnd != kSecondsDigits) {
        if (text[kSecondsDigits] != '.' || fractionEnd == kSecondsDigits + 1) {
            return false;
        }
        for (std::size_t i = kSecondsDigits + 1; i < fractionEnd; ++i) {
            if (!isDigit(text[i])) {
                return false;
            }
        }
    }
    // The milliseconds stay zero from this initialisation, which is how the fraction gets dropped.
    SYSTEMTIME system = {};
    system.wYear = digitsAt(text, 0, 4);
    system.wMonth = digitsAt(text, 4, 2);
    system.wDay = digitsAt(text, 6, 2);
    system.wHour = digitsAt(text, 8, 2);
    system.wMinute = digitsAt(text, 10, 2);
    system.wSecond = digitsAt(text, 12, 2);
    // SystemTimeToFileTime also refuses a year before 1601.
    return isCalendarTime(system) && ::SystemTimeToFileTime(&system, &out) != FALSE;
}

}  // namespace engine
