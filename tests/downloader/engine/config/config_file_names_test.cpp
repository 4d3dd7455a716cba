// Texts of the configuration replies that become part of file names: a
// hostile one is refused as a missing member, and the package path stays in
// its folder whatever version it is given.
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/config/hx_downloader_model_json.h"

#include "tests/support/hostile_names.h"
#include "utility/files/path_confinement.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The text as a JSON string literal: NUL and the other control characters
// escaped, so the reply carries them whole.
std::string jsonString(const std::wstring& text)
{
    std::string out = "\"";
    for (const char c : utility::ustring::wideToMultiByte(text.data(), static_cast<int>(text.size()), CP_UTF8)) {
        // Plain char may be signed. Without the cast the bytes of a multi-byte UTF-8 character
        // would be negative, pass the test for less than 0x20 and be escaped one by one.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The url next to the refused version must still arrive, which shows that only the one member is
// dropped: the reader still returns true and the rest of the edition is taken.
TEST(ConfigFileNames, HostileVersionIsRefusedAsAMissingOne)
{
    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        SCOPED_TRACE(row.label);
        const std::string json = "{\"voz9\":{\"ver\":" + jsonString(row.text) + ",\"url\":\"http://h/p.exe\"}}";
        EditionValues held5;
        EditionValues current{L"before", L"", L"", L""};
        ASSERT_TRUE(engine::readEditionReply(json, kProductVantor9, held5, current));
        EXPECT_EQ(current.ver, L"before");
        EXPECT_EQ(current.url, L"http://h/p.exe");
    }
}

// The shortcut name reaches PackageConfig through two parsers with different member names,
// desktopGameName and shortcutname, and each has to refuse it alone. The title in the same reply
// proves that the reply was really parsed, so an unchanged "before" can't come from a failed read.
TEST(ConfigFileNames, HostileShortcutNameIsRefusedInBothReplyForms)
{
    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        SCOPED_TRACE(row.label);
        const std::string name = jsonString(row.text);

        PackageConfig region;
        region.shortcutName = L"before";
        GameInfoList games;
        std::wstring packageName;
        ASSERT_EQ(engine::readRegionOpenIdReply("{\"data\":{\"desktopGameName\":" + name +
                                                    ",\"startupTitle\":\"T\"}}",
                                                games, region, packageName),
                  engine::RegionReplyResult::kRead);
        EXPECT_EQ(region.shortcutName, L"before");
        EXPECT_EQ(region.title, L"T");

        PackageConfig other;
        other.shortcutName = L"before";
        engine::parsePackageConfig("{\"shortcutname\":" + name + ",\"title\":\"T\"}", other);
        EXPECT_EQ(other.shortcutName, L"before");
        EXPECT_EQ(other.title, L"T");
    }
}

// An empty text is a value and not a missing member: it overwrites "before", while a refused name
// leaves it standing.
TEST(ConfigFileNames, PlainNamesAndEmptyTextsAreTaken)
{
    struct Row {
        std::string ver;
        std::wstring expected;
    };
    const Row rows[] = {
        {"\"9.0.0.1\"", L"9.0.0.1"},
        {"\"\"", L""},
        {"\"Standin Game \\u6d4b\\u8bd5\"", L"Standin Game \u6d4b\u8bd5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ver);
        EditionValues held5;
        EditionValues current{L"before", L"", L"", L""};
        ASSERT_TRUE(engine::readEditionReply("{\"voz9\":{\"ver\":" + row.ver + "}}", kProductVantor9, held5, current));
        EXPECT_EQ(current.ver, row.expected);
        PackageConfig config;
        engine::parsePackageConfig("{\"shortcutname\":" + row.ver + "}", config);
        EXPECT_EQ(config.shortcutName, row.expected);
    }
}

// The path for an empty version serves as the baseline, so the test needs no file name of its own.
// Both regions run because the file name starts differently for cn and for the others.
TEST(ConfigFileNames, PackagePathOfAHostileVersionIsTheOneWithoutVersion)
{
    ConfigImp config;
    for (const wchar_t* region : {L"cn", L"tw"}) {
        config.setRegion(region);
        const std::wstring withoutVersion = config.getPackagePath(L"C:\\Vantor9", L"");
        for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
            SCOPED_TRACE(row.label);
            const std::wstring path = config.getPackagePath(L"C:\\Vantor9", row.text);
            EXPECT_EQ(path, withoutVersion);
            EXPECT_TRUE(utility::ufile::isPathInsideFolder(path, L"C:\\Vantor9"));
        }
    }
}

}  // namespace
