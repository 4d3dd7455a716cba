#include "utility/system/reg_key.h"

#include "support/log_capture.h"
#include "support/scratch_reg_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::LogCapture;
using testsupport::ScratchRegKey;
using utility::RegKey;
using Texts = std::vector<std::wstring>;

class RegKeyTest : public ::testing::Test {
protected:
    // Stores raw bytes of any type, bypassing the class under test.
    void storeRaw(const char* name, DWORD type, const std::string& bytes)
    {
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, scratch_.path().c_str(), name, type, bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }

    ScratchRegKey scratch_;
    LogCapture log_;
};

TEST_F(RegKeyTest, UnopenedKeyReadsAndWritesNothing)
{
    RegKey key;
    std::string value = "untouched";
    EXPECT_EQ(key.RegRead("InstallDir", value), -1);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(key.RegWrite("InstallDir", "C:\\Vantor"), -1);
    EXPECT_EQ(key.RegClose(), -1);

    const std::vector<testsupport::LoggedLine> lines = log_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, L"m_hKey is null, query reg = InstallDir");
    EXPECT_NE(lines[0].function.find("utility::RegKey::RegRead"), std::string::npos);
    EXPECT_EQ(lines[1].text, L"m_hKey is null, query reg = InstallDir");
    EXPECT_NE(lines[1].function.find("utility::RegKey::RegWrite"), std::string::npos);
}

TEST_F(RegKeyTest, WrittenValueIsStoredWithTerminatorAndReadsBack)
{
    const std::string written = "C:\\Program Files\\Vantor 7";
    RegKey key;
    ASSERT_EQ(key.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    ASSERT_EQ(key.RegWrite("InstallDir", written), ERROR_SUCCESS);

    char raw[64] = {};
    DWORD type = 0;
    DWORD size = sizeof(raw);
    ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, scratch_.path().c_str(), "InstallDir", RRF_RT_ANY, &type, raw,
                             &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, written.size() + 1);
    EXPECT_EQ(raw[written.size()], '\0');

    std::string value;
    EXPECT_EQ(key.RegRead("InstallDir", value), ERROR_SUCCESS);
    EXPECT_EQ(value, written);
    EXPECT_EQ(log_.texts(), Texts());
}

struct LengthCase {
    std::size_t length;
    long expectedResult;
};

TEST_F(RegKeyTest, ValuesBeyondBufferCannotBeRead)
{
    // The terminator counts: 1023 characters fill the 1024-byte buffer.
    const LengthCase cases[] = {
        {0, ERROR_SUCCESS},
        {1023, ERROR_SUCCESS},
        {1024, ERROR_MORE_DATA},
        {5000, ERROR_MORE_DATA},
    };
    RegKey key;
    ASSERT_EQ(key.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    for (const LengthCase& row : cases) {
        SCOPED_TRACE(row.length);
        const std::string written(row.length, 'v');
        ASSERT_EQ(key.RegWrite("long", written), ERROR_SUCCESS);
        std::string value = "untouched";
        EXPECT_EQ(key.RegRead("long", value), row.expectedResult);
        EXPECT_EQ(value, row.expectedResult == ERROR_SUCCESS ? written : "untouched");
    }
    EXPECT_EQ(log_.texts(), Texts(2, L"read reg lastError = 234"));
}

struct RawValueCase {
    const char* name;
    DWORD type;
    std::string stored;
    std::string expected;
};

TEST_F(RegKeyTest, ReadStopsAtFirstNulOrAtStoredByteCount)
{
    const RawValueCase cases[] = {
        {"embedded nul", REG_BINARY, std::string("ab\0cd", 5), "ab"},
        {"no terminator", REG_BINARY, "abc", "abc"},
        {"full buffer without terminator", REG_BINARY, std::string(1024, 'f'), std::string(1024, 'f')},
        {"multi-string", REG_MULTI_SZ, std::string("one\0two\0\0", 9), "one"},
    };
    for (const RawValueCase& row : cases) {
        storeRaw(row.name, row.type, row.stored);
    }
    RegKey key;
    ASSERT_EQ(key.RegRegOpen(HKEY_CURRENT_USER, scratch_.path(), KEY_READ), ERROR_SUCCESS);
    for (const RawValueCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::string value;
        EXPECT_EQ(key.RegRead(row.name, value), ERROR_SUCCESS);
        EXPECT_EQ(value, row.expected);
    }
}

TEST_F(RegKeyTest, MissingValueFailsAndLeavesOutputUntouched)
{
    RegKey key;
    ASSERT_EQ(key.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    std::string value = "untouched";
    EXPECT_EQ(key.RegRead("missing", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, "untouched");
}

TEST_F(RegKeyTest, OpeningMissingKeyFailsAndLeavesNoKeyOpen)
{
    RegKey key;
    ASSERT_EQ(key.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    const std::string missing = scratch_.path() + "\\missing";
    EXPECT_EQ(key.RegRegOpen(HKEY_CURRENT_USER, missing, KEY_READ), ERROR_FILE_NOT_FOUND);
    std::string value;
    EXPECT_EQ(key.RegRead("anything", value), -1);
    const std::wstring wideMissing(missing.begin(), missing.end());
    EXPECT_EQ(log_.texts(), (Texts{L"open reg = " + wideMissing + L", lastError = 2",
                                   L"m_hKey is null, query reg = anything"}));
}

TEST_F(RegKeyTest, CreateUnderInvalidRootFailsAndLeavesNoKeyOpen)
{
    RegKey key;
    EXPECT_EQ(key.RegCreate(nullptr, scratch_.path()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key.RegWrite("pcid", "1"), -1);
    EXPECT_EQ(log_.texts(), (Texts{L"create reg  lastError = 6", L"m_hKey is null, query reg = pcid"}));
}

TEST_F(RegKeyTest, CreateOpensExistingKeyWithItsValues)
{
    {
        RegKey writer;
        ASSERT_EQ(writer.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
        ASSERT_EQ(writer.RegWrite("pcid", "1234"), ERROR_SUCCESS);
    }
    RegKey again;
    ASSERT_EQ(again.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    std::string value;
    EXPECT_EQ(again.RegRead("pcid", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "1234");
}

TEST_F(RegKeyTest, KeyOpenedForReadingRefusesWrites)
{
    storeRaw("pcid", REG_SZ, std::string("5678", 5));
    RegKey key;
    ASSERT_EQ(key.RegRegOpen(HKEY_CURRENT_USER, scratch_.path(), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(key.RegWrite("pcid", "changed"), ERROR_ACCESS_DENIED);
    std::string value;
    EXPECT_EQ(key.RegRead("pcid", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "5678");
    EXPECT_EQ(log_.texts(), Texts{L"write reg 1 lastError = 5"});
}

TEST_F(RegKeyTest, CloseLeavesNoKeyOpen)
{
    RegKey key;
    ASSERT_EQ(key.RegCreate(HKEY_CURRENT_USER, scratch_.path()), ERROR_SUCCESS);
    EXPECT_EQ(key.RegClose(), ERROR_SUCCESS);
    std::string value;
    EXPECT_EQ(key.RegRead("anything", value), -1);
    EXPECT_EQ(key.RegWrite("anything", "x"), -1);
    EXPECT_EQ(key.RegClose(), -1);
}

}  // namespace
