/*
 * Feeds planInstallFinish hand-built inputs and checks the action it picks, the emulator argument
 * string it builds and whether it refuses the game; the last test calls the URL, id and
 * display-text helpers directly. Inputs start from finished(), a successful install with a given
 * game list, and a test then changes only the fields it is about. storeGame() and fetchedGame()
 * supply the two kinds of listed game, which lead to different argument forms. No window or engine
 * is started here.
 */
#include "downloader/app/main/progress/install_finish_plan.h"
#include "downloader/app/main/progress/launch_argument_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using progress::InstallFinishAction;
using progress::InstallFinishInputs;
using progress::planInstallFinish;

// Its package, download URL and icon URL all pass the argument checks, so a test that spoils one
// field knows what caused a refusal. The URL's "?", "=" and "&" and the two non-ASCII characters
// in the name must reach the arguments unchanged.
GameInfo storeGame()
{
    GameInfo game;
    game.fromAppStore = true;
    game.packageName = L"com.tarvel.kingdom";
    game.gameName = L"Kingdom Rush \u738b\u56fd";
    game.downloadUrl = L"https://cdn.example.com/apk/kingdom.apk?v=2&x=1";
    game.pictureUrl = L"https://cdn.example.com/icons/kingdom.png";
    return game;
}

// With neither the app-store flag nor a game id set, this game leads to kFetchGames. Tests steer
// it elsewhere by adding an id or clearing the URL.
GameInfo fetchedGame()
{
    GameInfo game;
    game.packageName = L"com.tarvel.kingdom";
    game.gameName = L"Kingdom";
    game.downloadUrl = L"https://cdn.example.com/apk/kingdom.apk";
    return game;
}

// The fields not set here keep their defaults, which must mean no failure, no game id and no
// package: finished({}) has to end on the finished page.
InstallFinishInputs finished(GameInfoList games)
{
    InstallFinishInputs inputs;
    inputs.success = true;
    inputs.games = std::move(games);
    return inputs;
}

// A reported installer error outranks everything else. The id 77 would otherwise give
// kRunGameWithShortcut on success and kEndFailed without it, so kIgnore can only come from
// installFailed.
TEST(InstallFinishPlan, NothingAfterTheInstallerReportedAnError)
{
    for (const bool success : {true, false}) {
        InstallFinishInputs inputs = finished({storeGame()});
        inputs.success = success;
        inputs.installFailed = true;
        inputs.gameId = L"77";
        EXPECT_EQ(planInstallFinish(inputs).action, InstallFinishAction::kIgnore) << success;
    }
}

TEST(InstallFinishPlan, FailedInstallStartsNeitherTheEmulatorNorAGame)
{
    struct Row {
        std::wstring gameId;
        std::wstring package;
        GameInfoList games;
    };
    // One row for each source of a game to start, and a last one with none. The store game matters
    // most for the empty-arguments check, since after a successful install it would fill them.
    const std::vector<Row> rows = {
        {L"77", L"", {}}, {L"", L"com.a.b", {}}, {L"", L"", {storeGame()}}, {L"", L"", {fetchedGame()}}, {L"", L"", {}},
    };
    for (const Row& row : rows) {
        InstallFinishInputs inputs = finished(row.games);
        inputs.success = false;
        inputs.gameId = row.gameId;
        inputs.packageName = row.package;
        const progress::InstallFinishPlan plan = planInstallFinish(inputs);
        EXPECT_EQ(plan.action, InstallFinishAction::kEndFailed);
        EXPECT_TRUE(plan.emulatorArguments.empty());
    }
}

// The first input carries an id, a package and a listed game at once, and the id must win. The
// second has only a package, the third nothing.
TEST(InstallFinishPlan, EnginesOwnGameComesFirstThenPackageThenTheFinishedPage)
{
    InstallFinishInputs withId = finished({storeGame()});
    withId.gameId = L"4242";
    withId.packageName = L"com.a.b";
    EXPECT_EQ(planInstallFinish(withId).action, InstallFinishAction::kRunGameWithShortcut);

    InstallFinishInputs withPackage = finished({});
    withPackage.packageName = L"com.a.b";
    EXPECT_EQ(planInstallFinish(withPackage).action, InstallFinishAction::kRunGame);

    EXPECT_EQ(planInstallFinish(finished({})).action, InstallFinishAction::kShowFinishedPage);
}

TEST(InstallFinishPlan, FirstGameChoosesTheEmulatorArguments)
{
    GameInfo byId = fetchedGame();
    byId.gameId = L"123456";
    // Without a URL to fetch from and without an id, the package name is what the emulator is
    // given.
    GameInfo byPackage = fetchedGame();
    byPackage.downloadUrl.clear();
    GameInfo storeWithId = storeGame();
    storeWithId.gameId = L"99";

    struct Row {
        GameInfo game;
        InstallFinishAction action;
        std::wstring arguments;
    };
    // The store form separates its first fields with "|" and those after the URL with ";S.", which
    // is why both characters matter in the refusal tests below. byId still has a download URL, so
    // its row also shows that an id is preferred to fetching.
    const std::vector<Row> rows = {
        {storeGame(), InstallFinishAction::kRunPlayer,
         L"apk=|show=true|package=com.tarvel.kingdom|downloadapkurl=https://cdn.example.com/apk/kingdom.apk?v=2&x=1"
         L";S.package=com.tarvel.kingdom;S.appname=Kingdom Rush \u738b\u56fd"
         L";S.appicon=https://cdn.example.com/icons/kingdom.png;S.appsize=96"},
        // The app-store flag wins over a game id.
        {storeWithId, InstallFinishAction::kRunPlayer,
         L"apk=|show=true|package=com.tarvel.kingdom|downloadapkurl=https://cdn.example.com/apk/kingdom.apk?v=2&x=1"
         L";S.package=com.tarvel.kingdom;S.appname=Kingdom Rush \u738b\u56fd"
         L";S.appicon=https://cdn.example.com/icons/kingdom.png;S.appsize=96"},
        {byId, InstallFinishAction::kRunPlayer, L"apk=|show=true|package=com.tarvel.kingdom|downloadgameid=123456"},
        {byPackage, InstallFinishAction::kRunPlayer,
         L"apk=|show=true|package=com.tarvel.kingdom|downloadpackage=com.tarvel.kingdom"},
        {fetchedGame(), InstallFinishAction::kFetchGames, L""},
    };
    for (const Row& row : rows) {
        // The second game is a store game with long arguments of its own; if it were looked at,
        // the kFetchGames row would no longer come out empty.
        const progress::InstallFinishPlan plan = planInstallFinish(finished({row.game, storeGame()}));
        EXPECT_EQ(plan.action, row.action) << row.arguments;
        EXPECT_EQ(plan.emulatorArguments, row.arguments);
        EXPECT_FALSE(plan.gameRefused);
    }
}

TEST(InstallFinishPlan, ServerTextsThatWouldBreakTheArgumentsAreRefused)
{
    struct Row {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each one changes a
        // single field of a fresh storeGame().
        void (*spoil)(GameInfo&);
    };
    // A value holding a separator would add fields of its own: "com.a|show=false" would bring a
    // second show field, and ";S.package=evil" in the URL a second S.package.
    const std::vector<Row> rows = {
        {"package with a separator", [](GameInfo& g) { g.packageName = L"com.a|show=false"; }},
        {"package with a quote", [](GameInfo& g) { g.packageName = L"com.a\" --evil"; }},
        {"package with a blank", [](GameInfo& g) { g.packageName = L"com.a b"; }},
        {"download URL with a separator", [](GameInfo& g) { g.downloadUrl = L"https://a.b/x;S.package=evil"; }},
        {"download URL with a blank", [](GameInfo& g) { g.downloadUrl = L"https://a.b/x y"; }},
        {"download URL of another scheme", [](GameInfo& g) { g.downloadUrl = L"file:///C:/x.apk"; }},
        {"icon URL with a quote", [](GameInfo& g) { g.pictureUrl = L"https://a.b/i\".png"; }},
    };
    for (const Row& row : rows) {
        GameInfo game = storeGame();
        row.spoil(game);
        const progress::InstallFinishPlan plan = planInstallFinish(finished({game}));
        // A refusal keeps the action and drops the whole argument string, not just the bad field.
        EXPECT_EQ(plan.action, InstallFinishAction::kRunPlayer) << row.what;
        EXPECT_TRUE(plan.gameRefused) << row.what;
        EXPECT_TRUE(plan.emulatorArguments.empty()) << row.what;
    }

    // An id takes the downloadgameid form, so the id check is reached through fetchedGame() and
    // not through the store form.
    GameInfo badId = fetchedGame();
    badId.gameId = L"12|downloadpackage=x";
    const progress::InstallFinishPlan plan = planInstallFinish(finished({badId}));
    EXPECT_TRUE(plan.gameRefused);
    EXPECT_TRUE(plan.emulatorArguments.empty());
}

TEST(InstallFinishPlan, DisplayTextsLoseTheirSeparatorsButKeepTheirWords)
{
    GameInfo game = storeGame();
    game.gameName = L"Rush|show=false;S.x=\"1\"\r\n";
    game.reserved = L"a|b";
    const progress::InstallFinishPlan plan = planInstallFinish(finished({game}));
    ASSERT_FALSE(plan.gameRefused);
    // Each offending character becomes one "_", so the length stays the same: "=" and the quote
    // after S.x give two, and the closing quote, CR and LF give three. The dot is kept.
    EXPECT_NE(plan.emulatorArguments.find(L";S.appname=Rush_show_false_S.x__1___;"), std::wstring::npos)
        << plan.emulatorArguments;
    // rfind with position 0 matches only at the start, so this is a prefix test. The reserved text
    // fills the apk field, "a|b" becoming "a_b".
    EXPECT_EQ(plan.emulatorArguments.rfind(L"apk=a_b|show=true|", 0), 0u) << plan.emulatorArguments;
}

TEST(LaunchArgumentChecks, UrlsAndIds)
{
    // The scheme must be lower case and followed by something. The last row consists of permitted
    // characters only and is refused for its length of 3010.
    const std::vector<std::pair<std::wstring, bool>> urls = {
        {L"https://cdn.example.com/a.apk", true},
        {L"http://1.2.3.4:8080/a?b=c&d=e", true},
        {L"https://", false},
        {L"ftp://a/b", false},
        {L"HTTPS://A/B", false},
        {L"https://a/b c", false},
        {L"https://a/b|c", false},
        {L"https://a/b\\c", false},
        {L"https://a/\u00e9", false},
        {L"", false},
        {L"https://a/" + std::wstring(3000, L'a'), false},
    };
    // The row number is printed because the wide strings would not read well in a failure message.
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(progress::isSafeArgumentUrl(urls[i].first), urls[i].second) << "url row " << i;
    }
    EXPECT_TRUE(progress::isSafeGameId(L"0123456789"));
    EXPECT_FALSE(progress::isSafeGameId(L""));
    EXPECT_FALSE(progress::isSafeGameId(L"12a"));
    // Digits alone are not enough: 21 of them exceed the permitted length.
    EXPECT_FALSE(progress::isSafeGameId(std::wstring(21, L'1')));
    EXPECT_EQ(progress::argumentDisplayText(std::wstring(300, L'x')).size(), progress::kMaxDisplayChars);
}

}  // namespace
