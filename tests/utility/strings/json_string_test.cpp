/*
 * Checks the conversion of wide text to UTF-8 and its use for setting JSON string values. Both
 * functions write into an object the caller passes and return a reference to that same object,
 * which the tests compare by address. A value set this way owns its text, so it can outlive its
 * source, join a JSON object and be written out.
 */
#include "utility/strings/json_string.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace {

TEST(JsonStringTest, WideToUtf8EncodesEachCodeUnitOnItsOwn)
{
    struct Case {
        const char* name;
        const wchar_t* input;
        std::string expected;
    };
    // U+07FF is the last character of two bytes and U+0800 the first of three. Each half of a pair
    // is encoded alone, D83D as ED A0 BD, so the result is six bytes and not the four of standard
    // UTF-8.
    const Case cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"openid", "openid"},
        {"two bytes", L"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
        {"three bytes", L"\u0800\u4E2D\uFFFF", "\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF"},
        {"pair as two sequences", L"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"},
        {"stops at the first NUL", L"ab\0cd", "ab"},
    };
    for (const Case& c : cases) {
        // Old content must go in every row, also for null and empty input.
        std::string out = "previous content";
        EXPECT_EQ(&wideToUtf8(out, c.input), &out) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(JsonStringTest, SetJsonStringOwnsACopyAndReplacesTheOldValue)
{
    JsonValue value;
    // Starts as a number, so the call has to change the type as well as the content.
    value.SetInt(7);
    {
        std::wstring temporary = L"caf\u00E9";
        EXPECT_EQ(&setJsonString(value, temporary.c_str()), &value);
        // The source is changed and then destroyed, so a value that merely pointed into it would
        // fail the checks below.
        temporary.assign(L"overwritten");
    }
    ASSERT_TRUE(value.IsString());
    EXPECT_EQ(std::string(value.GetString(), value.GetStringLength()), "caf\xC3\xA9");
    EXPECT_EQ(value.GetString()[value.GetStringLength()], '\0');

    setJsonString(value, L"second");
    EXPECT_STREQ(value.GetString(), "second");
    setJsonString(value, nullptr);
    ASSERT_TRUE(value.IsString());
    // Null gives an empty string, not a JSON null.
    EXPECT_EQ(value.GetStringLength(), 0u);
}

TEST(JsonStringTest, MembersSetThisWayWriteAsJson)
{
    rapidjson::CrtAllocator allocator;
    JsonValue object(rapidjson::kObjectType);
    JsonValue text;
    setJsonString(text, L"a\"b\u4E2D");
    // AddMember moves the value into the object and leaves text as null, so text must not be read
    // for its content afterwards.
    object.AddMember("openid", text, allocator);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    object.Accept(writer);
    EXPECT_STREQ(buffer.GetString(), "{\"openid\":\"a\\\"b\xE4\xB8\xAD\"}");
}

}  // namespace
