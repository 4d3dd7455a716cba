/*
 * Checks two parsers that read launch settings from text: engine::parseOwnName splits the
 * program's own name at underscores, and engine::parseCommandLine splits key=value pairs at '|'. A
 * malformed piece is dropped without spoiling the others, and empty input yields empty fields. The
 * tests walk tables of rows whose first column labels the case in a failure message.
 */
#include "downloader/engine/model/hx_downloader_model_launch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct OwnNameCase {
    const char* what;
    const wchar_t* name;
    // std::nullopt means that the name settled no product kind. It has to differ from 0, which is
    // the valid kind for vantor3.
    std::optional<int> productKind;
    const wchar_t* package;
    const wchar_t* openId;
    const wchar_t* gameId;
};

TEST(OwnNameTest, TakesEditionAndIdentifiersOnlyFromWellFormedPieces)
{
    // The fourth piece counts as a game id just when a fifth follows: in
    // vantor9_com.game.pkg_12345_77 the 77 is ignored, but with _setup behind it the 77 is taken.
    // With fewer than four pieces nothing is taken, not even a known type.
    const OwnNameCase cases[] = {
        {"four pieces: no game id", L"vantor9_com.game.pkg_12345_77", 3, L"com.game.pkg", L"12345", L""},
        {"five pieces: the fourth is the game id", L"Vantor64_com.game.pkg_12345_77_setup", 2, L"com.game.pkg",
         L"12345", L"77"},
        {"pieces past the fourth are ignored", L"vantor4_abcd_999_12_x_y_z", 1, L"abcd", L"999", L"12"},
        {"three pieces: nothing taken", L"vantor64_com.game.pkg_12345", std::nullopt, L"", L"", L""},
        {"no separator", L"VantorSetup", std::nullopt, L"", L"", L""},
        {"empty name", L"", std::nullopt, L"", L"", L""},
        {"open id of two digits dropped", L"vantor9_com.game.pkg_12_x", 3, L"com.game.pkg", L"", L""},
        {"open id of three digits kept", L"vantor9_com.game.pkg_123_x", 3, L"com.game.pkg", L"123", L""},
        {"open id with a letter dropped", L"vantor9_com.game.pkg_123a45_x", 3, L"com.game.pkg", L"", L""},
        {"package of three characters dropped", L"vantor9_abc_12345_x", 3, L"", L"12345", L""},
        {"package of four characters kept", L"vantor9_abcd_12345_x", 3, L"abcd", L"12345", L""},
        {"non-digit game id dropped", L"vantor9_abcd_12345_7x_setup", 3, L"abcd", L"12345", L""},
        {"empty game id dropped", L"vantor9_abcd_12345__setup", 3, L"abcd", L"12345", L""},
        {"unknown type keeps the default", L"vantor7_abcd_12345_x", std::nullopt, L"abcd", L"12345", L""},
        {"type compared whole", L"vantor9x_abcd_12345_x", std::nullopt, L"abcd", L"12345", L""},
        {"upper case type", L"VANTOR3_abcd_12345_x", 0, L"abcd", L"12345", L""},
        {"vantor5", L"vantor5_abcd_12345_x", 4, L"abcd", L"12345", L""},
        {"vantor5(64)", L"Vantor5(64)_abcd_12345_x", 5, L"abcd", L"12345", L""},
    };
    for (const OwnNameCase& c : cases) {
        const engine::OwnNameFields fields = engine::parseOwnName(c.name);
        EXPECT_EQ(fields.productKind, c.productKind) << c.what;
        EXPECT_EQ(fields.package, c.package) << c.what;
        EXPECT_EQ(fields.openId, c.openId) << c.what;
        EXPECT_EQ(fields.gameId, c.gameId) << c.what;
    }
}

TEST(OwnNameTest, KeepsTheRawPiecesForTheStartUpLog)
{
    // The last three raw pieces are kept as found although none of them passes: abc is too short,
    // and 1x and y7 aren't plain digits. The log can thus show what the name really said.
    const engine::OwnNameFields fields = engine::parseOwnName(L"vantor9_abc_1x_y7_z");
    EXPECT_EQ(fields.type, L"vantor9");
    EXPECT_EQ(fields.rawPackage, L"abc");
    EXPECT_EQ(fields.rawOpenId, L"1x");
    EXPECT_EQ(fields.rawGameId, L"y7");
    EXPECT_TRUE(fields.package.empty());
    EXPECT_TRUE(fields.openId.empty());
    EXPECT_TRUE(fields.gameId.empty());
}

struct CommandLineCase {
    const char* what;
    const wchar_t* commandLine;
    // True as soon as one piece is a key with '=', even if the key isn't one of the three: foo=bar
    // sets it and leaves the fields empty.
    bool anyPair;
    const wchar_t* name;
    const wchar_t* package;
    const wchar_t* apkUrl;
};

TEST(CommandLineTest, ReadsTheThreeKeysOfAQuotedOrPlainCommandLine)
{
    // A value runs from the first '=' to the next '|', so the address with x=1&y=2 keeps its later
    // equals signs. Quotes are stripped by length: the five characters of "n=1" stay as they are,
    // so the key begins with a quote, while the eight of "name=x" lose both quotes and give x. In
    // longer text a quote at one end alone is removed too.
    const CommandLineCase cases[] = {
        {"null", nullptr, false, L"", L"", L""},
        {"empty", L"", false, L"", L"", L""},
        {"quoted, three keys", L"\"name=My Game|package=com.my.game|apkurl=http://h/a.apk?x=1&y=2\"", true,
         L"My Game", L"com.my.game", L"http://h/a.apk?x=1&y=2"},
        {"plain, keys in any case and blanks", L" NAME = g | Package=com.p |APKURL= http://h/b.apk ", true, L"g",
         L"com.p", L"http://h/b.apk"},
        {"later keys win", L"name=a|name=b", true, L"b", L"", L""},
        {"only a leading quote", L"\"name=game", true, L"game", L"", L""},
        {"only a trailing quote", L"name=game\"", true, L"game", L"", L""},
        {"short quoted text keeps its quotes", L"\"a=b\"", true, L"", L"", L""},
        {"five characters keep both quotes", L"\"n=1\"", true, L"", L"", L""},
        {"a longer quoted text loses them", L"\"name=x\"", true, L"x", L"", L""},
        {"pieces without '=' are skipped", L"hello|world", false, L"", L"", L""},
        {"other keys only", L"foo=bar", true, L"", L"", L""},
        {"empty key skipped", L"=x|apkurl=", true, L"", L"", L""},
    };
    for (const CommandLineCase& c : cases) {
        const engine::CommandLineFields fields = engine::parseCommandLine(c.commandLine);
        EXPECT_EQ(fields.anyPair, c.anyPair) << c.what;
        EXPECT_EQ(fields.name, c.name) << c.what;
        EXPECT_EQ(fields.package, c.package) << c.what;
        EXPECT_EQ(fields.apkUrl, c.apkUrl) << c.what;
    }
}

}  // namespace
