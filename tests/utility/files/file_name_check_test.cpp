/*
 * Checks the rules for a single file name component, from names that are accepted to names refused
 * with a given fault. A table pairs names with the fault expected for them, and the two ways of
 * asking, the fault code and the yes-or-no answer, must agree on each row. A second test feeds a
 * shared list of hostile names to the accepting function, where only the refusal counts and not
 * which fault was found.
 */
#include "utility/files/file_name_check.h"

#include "tests/support/hostile_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utility::ufile::checkFileNameComponent;
using utility::ufile::FileNameFault;

struct NameCase {
    std::wstring name;
    FileNameFault fault;
};

TEST(FileNameCheck, NamesTheFirstFaultOfEachName)
{
    // Where a name breaks several rules, its row fixes which fault is reported: "..\" also holds
    // two dots but counts as a separator fault. A device name is matched in either letter case and
    // only on the text before the first dot, with a space before that dot ignored, so "Prn.tar.gz"
    // and "AUX .ini" are refused while "a.CON" is accepted.
    const NameCase cases[] = {
        {L"Standin Game", FileNameFault::kNone},
        {L"9.0.0.1", FileNameFault::kNone},
        {L"Standin Xapk \u6d4b\u8bd5", FileNameFault::kNone},
        {L".hidden", FileNameFault::kNone},
        {L"CONSOLE", FileNameFault::kNone},
        {L"COM0", FileNameFault::kNone},
        {L"COM10", FileNameFault::kNone},
        {L"LPT", FileNameFault::kNone},
        {L"a.CON", FileNameFault::kNone},
        {std::wstring(utility::ufile::kMaxFileNameComponentChars, L'a'), FileNameFault::kNone},
        {L"", FileNameFault::kEmpty},
        {std::wstring(utility::ufile::kMaxFileNameComponentChars + 1, L'a'), FileNameFault::kTooLong},
        // The NUL is found wherever it is: the whole text counts, not a C string.
        {testsupport::withNul(L"Game"), FileNameFault::kControlCharacter},
        {testsupport::withNul(L"Game", L".bat"), FileNameFault::kControlCharacter},
        {L"Game\r\n", FileNameFault::kControlCharacter},
        {L"Ga\x7fme", FileNameFault::kControlCharacter},
        {L"..\\", FileNameFault::kSeparator},
        {testsupport::withNul(L"..\\victim.txt"), FileNameFault::kSeparator},
        {testsupport::escapeTwoUp(L"victim.txt"), FileNameFault::kSeparator},
        {L"../victim", FileNameFault::kSeparator},
        {L"\\\\server\\share", FileNameFault::kSeparator},
        {L"C:Game", FileNameFault::kColon},
        {L"Game:Zone.Identifier", FileNameFault::kColon},
        {L"Game*", FileNameFault::kReservedCharacter},
        {L"Game?", FileNameFault::kReservedCharacter},
        {L"\"Game\"", FileNameFault::kReservedCharacter},
        {L"a<b>c", FileNameFault::kReservedCharacter},
        {L"a|b", FileNameFault::kReservedCharacter},
        {L".", FileNameFault::kDotDot},
        {L"..", FileNameFault::kDotDot},
        {L"...", FileNameFault::kDotDot},
        {L"9..0", FileNameFault::kDotDot},
        {L"Game.", FileNameFault::kTrailingDotOrSpace},
        {L"Game ", FileNameFault::kTrailingDotOrSpace},
        {L"CON", FileNameFault::kReservedDeviceName},
        {L"con", FileNameFault::kReservedDeviceName},
        {L"nul.txt", FileNameFault::kReservedDeviceName},
        {L"Prn.tar.gz", FileNameFault::kReservedDeviceName},
        {L"AUX .ini", FileNameFault::kReservedDeviceName},
        {L"COM1", FileNameFault::kReservedDeviceName},
        {L"com9.log", FileNameFault::kReservedDeviceName},
        {L"LPT1", FileNameFault::kReservedDeviceName},
        {L"COM\u00b9", FileNameFault::kReservedDeviceName},
        {L"CONIN$", FileNameFault::kReservedDeviceName},
        {L"conout$.txt", FileNameFault::kReservedDeviceName},
    };
    for (const NameCase& row : cases) {
        // Some names hold a NUL or a line break, so they are printed in escaped form to keep the
        // trace readable.
        SCOPED_TRACE(testing::PrintToString(row.name));
        EXPECT_EQ(checkFileNameComponent(row.name), row.fault)
            << "got " << testing::PrintToString(std::wstring(
                             utility::ufile::fileNameFaultName(checkFileNameComponent(row.name))));
        // kNone is the one value for which the yes-or-no check may say yes, so the two functions
        // cannot drift apart.
        EXPECT_EQ(utility::ufile::isSafeFileNameComponent(row.name), row.fault == FileNameFault::kNone);
    }
}

TEST(FileNameCheck, RefusesEveryHostileName)
{
    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(utility::ufile::acceptFileNameComponent(row.text, L"test name"));
    }
}

}  // namespace
