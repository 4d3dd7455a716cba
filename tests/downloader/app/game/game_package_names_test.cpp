// File names, resolutions and package names from the server, as the game
// worker lets them reach paths and command lines.

#include "downloader/app/game/game_package_names.h"

#include "tests/support/hostile_names.h"
#include "utility/files/file_name_check.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins how text from the server is turned into file paths or refused. Game names are repaired into
// plain file base names, which packageFilesFor joins with the install folder, an extension and,
// where names clash, a number. Resolutions and package names are not repaired but accepted or
// rejected whole. The tests run from single names, through whole lists of games, to the two
// accept-or-reject checks.
struct NameCase {
    const char* name;
    const wchar_t* gameName;
    const wchar_t* fileBase;
};

// Bad characters are replaced one for one, so "C:\Windows" becomes "C__Windows". A dot is replaced
// when it comes first, last or right after another dot that was kept: in "..\..\Windows\evil" the
// first dot turns into "_", the second stays, the third stays after the replaced backslash and the
// fourth turns into "_", giving "_._.__Windows_evil". Device names get a "_" in front, with or
// without an extension, and a name with nothing left falls back to "game".
const NameCase kNameCases[] = {
    {"Plain", L"Standin Apk", L"Standin Apk"},
    {"NonAsciiKept", L"Standin Xapk \u6d4b\u8bd5", L"Standin Xapk \u6d4b\u8bd5"},
    {"ParentFolder", L"..", L"__"},
    {"ClimbOut", L"..\\..\\Windows\\evil", L"_._.__Windows_evil"},
    {"ForwardSlashes", L"../../evil", L"_._.__evil"},
    {"AbsolutePath", L"C:\\Windows\\notepad", L"C__Windows_notepad"},
    {"UncPath", L"\\\\host\\share", L"__host_share"},
    {"Quotes", L"a\" --evil \"b", L"a_ --evil _b"},
    {"Wildcards", L"a*b?c<d>e|f", L"a_b_c_d_e_f"},
    {"ControlCharacters", L"a\r\nb\tc", L"a__b_c"},
    {"DotsInsideKept", L"v1.2 game", L"v1.2 game"},
    {"DoubleDotInside", L"a..b", L"a._b"},
    {"LastDot", L"game.", L"game_"},
    {"LeadingDot", L".hidden", L"_hidden"},
    {"BlanksTrimmed", L"  game  ", L"game"},
    {"Empty", L"", L"game"},
    {"OnlyBlanks", L"   ", L"game"},
    {"DeviceName", L"CON", L"_CON"},
    {"DeviceNameLowerWithDot", L"nul.txt", L"_nul.txt"},
    {"NumberedDevice", L"com1", L"_com1"},
    {"NotADevice", L"CONSOLE", L"CONSOLE"},
    {"NotANumberedDevice", L"COM0", L"COM0"},
};

TEST(GamePackageNamesTest, GameNamesBecomePlainFileNames)
{
    for (const NameCase& row : kNameCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(game::packageFileBaseName(row.gameName), row.fileBase);
    }
}

TEST(GamePackageNamesTest, LongNamesAreCut)
{
    const std::wstring base = game::packageFileBaseName(std::wstring(300, L'a'));
    EXPECT_EQ(base, std::wstring(game::kMaxFileBaseChars, L'a'));
    // The "_" put before a device name counts towards the limit: the result is exactly
    // kMaxFileBaseChars long and still starts with "_AUX.".
    const std::wstring device = game::packageFileBaseName(L"AUX." + std::wstring(300, L'b'));
    EXPECT_EQ(device.size(), game::kMaxFileBaseChars);
    EXPECT_EQ(device.substr(0, 5), L"_AUX.");
}

GameInfo gameNamed(const std::wstring& name, bool xapk)
{
    GameInfo game;
    game.gameName = name;
    game.xapk = xapk;
    return game;
}

TEST(GamePackageNamesTest, EveryGameGetsAFileOfItsOwnInTheInstallFolder)
{
    // Names clash without regard to case, but only within one extension. "App" meets "app" and
    // becomes "App-2"; the xapk "app" is free to keep its name; the fourth game finds both "app"
    // and "app-2" taken and becomes "app-3"; the last one, really named "app-2", has to become
    // "app-2-2".
    const GameInfoList games = {gameNamed(L"app", false), gameNamed(L"App", false), gameNamed(L"app", true),
                                gameNamed(L"app", false), gameNamed(L"app-2", false)};
    const auto files = game::packageFilesFor(L"C:\\Vantor\\Vantor9\\", games);
    ASSERT_EQ(files.size(), games.size());
    const wchar_t* const expected[] = {L"C:\\Vantor\\Vantor9\\app.apk", L"C:\\Vantor\\Vantor9\\App-2.apk",
                                       L"C:\\Vantor\\Vantor9\\app.xapk", L"C:\\Vantor\\Vantor9\\app-3.apk",
                                       L"C:\\Vantor\\Vantor9\\app-2-2.apk"};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].package, expected[i]) << i;
        EXPECT_EQ(files[i].downloadTarget, std::wstring(expected[i]) + L".tmp") << i;
    }
}

TEST(GamePackageNamesTest, HostileGameNamesStayPlainFilesInTheInstallFolder)
{
    const std::wstring install = L"C:\\Vantor\\Vantor9";
    GameInfoList games;
    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        // Even positions become xapk and odd ones apk, so both extensions meet hostile names.
        games.push_back(gameNamed(row.text, games.size() % 2 == 0));
    }
    const auto files = game::packageFilesFor(install, games);
    ASSERT_EQ(files.size(), games.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(testsupport::hostileFileNames()[i].label);
        EXPECT_TRUE(utility::ufile::isSafeFileNameComponent(utility::ufile::getFileName(files[i].package, true)));
        // The folder was passed without a closing backslash and comes back with one. Equality also
        // rules out a subfolder made from a separator in the name.
        EXPECT_EQ(utility::ufile::getDirectory(files[i].package), install + L"\\");
        EXPECT_TRUE(utility::ufile::isPathInsideFolder(files[i].package, install));
        EXPECT_TRUE(utility::ufile::isPathInsideFolder(files[i].downloadTarget, install));
    }
}

TEST(GamePackageNamesTest, JoinsWithOneSeparator)
{
    // No separator, two backslashes and a forward slash at the end of the folder all lead to the
    // same path.
    EXPECT_EQ(game::joinInstallPath(L"C:\\a", L"x.apk"), L"C:\\a\\x.apk");
    EXPECT_EQ(game::joinInstallPath(L"C:\\a\\\\", L"x.apk"), L"C:\\a\\x.apk");
    EXPECT_EQ(game::joinInstallPath(L"C:\\a/", L"x.apk"), L"C:\\a\\x.apk");
}

struct TextCase {
    const wchar_t* text;
    bool accepted;
};

TEST(GamePackageNamesTest, ResolutionsOfTheUsualFormOnly)
{
    // Two or three numbers may be joined by "x", "X" or "*", with nothing before or after them.
    // U+FF11 is a full-width digit one, refused because it is not an ASCII digit. The last row has
    // the right form and fails on its length alone.
    const TextCase cases[] = {
        {L"1280x720", true},        {L"1920X1080", true},  {L"720*1280", true},    {L"1280x720x320", true},
        {L"", false},               {L"1280", false},      {L"x720", false},       {L"1280x", false},
        {L"1280xx720", false},      {L" 1280x720", false}, {L"1280x720 --index 1", false},
        {L"1280x720\"", false},     {L"-1280x720", false}, {L"1280x720;del", false},
        {L"\uff11280x720", false},  {L"1111111111111111x11111111111111111", false},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(game::isSafeResolution(row.text), row.accepted) << std::wstring(row.text).size();
    }
}

TEST(GamePackageNamesTest, PackageNamesOfTheAndroidFormOnly)
{
    // Each part between dots has to start with an ASCII letter, so "com.2game" and "_com.game"
    // fail while "com.Game_2.x9" passes. A single part such as "a" is enough.
    const TextCase cases[] = {
        {L"com.vantor.standin.apk", true}, {L"a", true},           {L"com.Game_2.x9", true},
        {L"", false},                      {L"com..game", false},  {L".com.game", false},
        {L"com.game.", false},             {L"com.2game", false},  {L"com.game --evil", false},
        {L"com.game\"", false},            {L"com.game|x", false}, {L"com/game", false},
        {L"com.\u6e38\u620f", false},      {L"_com.game", false},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(game::isSafePackageName(row.text), row.accepted) << std::wstring(row.text).size();
    }
    // The limit is 255 characters in total: "a." plus 253 letters just fits, and one more letter
    // is refused.
    EXPECT_TRUE(game::isSafePackageName(L"a." + std::wstring(253, L'b')));
    EXPECT_FALSE(game::isSafePackageName(L"a." + std::wstring(254, L'b')));
}

}  // namespace
