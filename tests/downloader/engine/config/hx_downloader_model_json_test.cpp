/*
 * Feeds literal JSON replies to the readers for editions, the region's game, the app list and the
 * package settings, and checks the objects they fill. The readers write into objects passed in by
 * the caller, so many tests preset these with recognisable values to tell "left alone" from
 * "cleared" or "overwritten". For the edition and region readers the returned verdict on the
 * reply's shape is checked as well; for the other two only the filled objects are. The tests share
 * constant replies but no changing state, so they can run in any order.
 */
#include "downloader/engine/config/hx_downloader_model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Replies that are no JSON object at all; every reader must take nothing.
const char* const kBrokenReplies[] = {
    "",
    "{\"voz9\":{\"ver\":\"1\"",           // cut in the middle
    "[{\"voz9\":{\"ver\":\"1\"}}]",       // an array
    "\"text\"",
    "42",
    "null",
    "{\"a\":1} trailing",
};

// The values are positional, in the member order of EditionValues: the spare address comes before
// the shown version, although a reply may list its members in another order.
EditionValues editionOf(const wchar_t* ver, const wchar_t* url, const wchar_t* spare, const wchar_t* show)
{
    return EditionValues{ver, url, spare, show};
}

// Uses EXPECT rather than ASSERT, so one bad member does not hide the others, and labels each
// failure with the table row or reply it came from.
void expectEdition(const EditionValues& actual, const EditionValues& expected, const char* what)
{
    EXPECT_EQ(actual.ver, expected.ver) << what;
    EXPECT_EQ(actual.url, expected.url) << what;
    EXPECT_EQ(actual.urlSpare, expected.urlSpare) << what;
    EXPECT_EQ(actual.verShow, expected.verShow) << what;
}

// The gaps are deliberate inputs: voz64 has neither url_spare nor vershow, and no member exists
// for product kind 0. The escaped bytes E6 B5 8B are UTF-8 for U+6D4B, which shows that texts are
// decoded into wide characters and not widened byte by byte.
const char kEditionReply[] =
    "{\"voz9\":{\"ver\":\"9.1\",\"url\":\"https://d/kqinst9.exe\",\"url_spare\":\"https://s/kqinst9.exe\","
    "\"vershow\":\"9.1 \xE6\xB5\x8B\"},"
    "\"voz5\":{\"ver\":\"5.1\",\"url\":\"https://d/kqinst5.exe\",\"url_spare\":\"https://s/kqinst5.exe\","
    "\"vershow\":\"5.1\"},"
    "\"voz64\":{\"ver\":\"64.1\",\"url\":\"https://d/kqinst64.exe\"}}";

// held5 and current are the values expected after the call, not its inputs; the loop starts both
// from the same old values.
struct EditionCase {
    const char* what;
    const char* json;
    int productKind;
    bool isObject;
    EditionValues held5;
    EditionValues current;
};

// The voz5 member is read into held5 whatever the kind is, and kind 4 then takes current from
// held5. That order matters: with kind 4 and a full reply current becomes 5.1, which a copy made
// before the read would miss, and without a voz5 member it becomes whatever was held before.
// Merging is per member: kind 2 takes ver and url from voz64 but keeps oldspare and oldshow.
TEST(EditionReplyTest, ReadsTheKindsMemberAndAlwaysTheVoz5Member)
{
    const EditionValues old = editionOf(L"old", L"oldurl", L"oldspare", L"oldshow");
    const EditionValues voz5 = editionOf(L"5.1", L"https://d/kqinst5.exe", L"https://s/kqinst5.exe", L"5.1");
    const EditionCase cases[] = {
        {"kind 3", kEditionReply, 3, true, voz5,
         editionOf(L"9.1", L"https://d/kqinst9.exe", L"https://s/kqinst9.exe", L"9.1 \u6d4b")},
        {"kind 4 copies the held voz5 values", kEditionReply, 4, true, voz5, voz5},
        {"missing members keep the old values", kEditionReply, 2, true, voz5,
         editionOf(L"64.1", L"https://d/kqinst64.exe", L"oldspare", L"oldshow")},
        {"edition absent", kEditionReply, 0, true, voz5, old},
        {"kind outside the table reads voz9", kEditionReply, 17, true, voz5,
         editionOf(L"9.1", L"https://d/kqinst9.exe", L"https://s/kqinst9.exe", L"9.1 \u6d4b")},
        {"kind 4 without voz5 copies the old held values", "{\"voz9\":{\"ver\":\"9\"}}", 4, true, old, old},
        {"members of other types are ignored",
         "{\"voz9\":{\"ver\":9.1,\"url\":[\"u\"],\"url_spare\":null,\"vershow\":{}},\"voz5\":\"x\"}", 3, true, old,
         old},
        {"edition that is not an object", "{\"voz9\":[1,2]}", 3, true, old, old},
        {"empty object", "{}", 3, true, old, old},
    };
    for (const EditionCase& c : cases) {
        // Fresh copies for each row, since the reader changes both in place and a value left from
        // one row could pass for a result of the next.
        EditionValues held5 = old;
        EditionValues current = old;
        EXPECT_EQ(engine::readEditionReply(c.json, c.productKind, held5, current), c.isObject) << c.what;
        expectEdition(held5, c.held5, c.what);
        expectEdition(current, c.current, c.what);
    }
}

TEST(EditionReplyTest, BrokenRepliesAreNotObjectsAndTakeNothing)
{
    // Kind 4 is the telling one here: it copies held5 into current, so the differing h and c
    // values would reveal a copy made in spite of the unreadable reply.
    for (const char* json : kBrokenReplies) {
        EditionValues held5 = editionOf(L"h", L"hu", L"hs", L"hv");
        EditionValues current = editionOf(L"c", L"cu", L"cs", L"cv");
        EXPECT_FALSE(engine::readEditionReply(json, 4, held5, current)) << json;
        expectEdition(held5, editionOf(L"h", L"hu", L"hs", L"hv"), json);
        expectEdition(current, editionOf(L"c", L"cu", L"cs", L"cv"), json);
    }
}

// 200000 nested arrays would overflow the stack of a parser, or of a cleanup, that recurses once
// per level. The outer value is still an object, hence true, while voz9 is an array and not an
// edition, hence the untouched ver.
TEST(EditionReplyTest, DeeplyNestedReplyIsReadWithoutExhaustingTheStack)
{
    const std::string json = "{\"voz9\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EditionValues held5;
    EditionValues current = editionOf(L"c", L"", L"", L"");
    EXPECT_TRUE(engine::readEditionReply(json, 3, held5, current));
    EXPECT_EQ(current.ver, L"c");
}

// Here the flags and gameid are JSON integers, unlike the app list entries in kPropertiesReply,
// which carry them as texts.
const char kRegionReply[] =
    "{\"code\":0,\"data\":{"
    "\"packageName\":\"com.game.one\",\"installFileName\":\"Game \xE6\xB8\xB8\",\"installApkUrl\":\"https://a/g.apk\","
    "\"playerLoadingBgV\":\"https://p/v.jpg\",\"playerLoadingBgH\":\"https://p/h.jpg\",\"startupTitle\":\"T\","
    "\"desktopGameIco\":\"https://p/i.png\",\"desktopGamePng\":\"https://p/g.png\",\"desktopGameName\":\"GN\","
    "\"installBg\":\"https://p/bg.jpg\",\"desktopWallpaper\":\"https://p/w.jpg\",\"resolution\":\"1280x720\","
    "\"gameid\":4242,\"cleanmodel\":1,\"blockAds\":0,\"xapk\":1}}";

// The reply's packageName goes to three places: the new game, runApp and the caller's packageName,
// whose earlier value it replaces. blockAds is 0 in this reply, so it is the playerLoadingBg
// addresses alone that turn ad off.
TEST(RegionReplyTest, FillsTheGameThePackageSettingsAndThePackageName)
{
    GameInfoList games;
    PackageConfig config;
    std::wstring packageName = L"from.file.name";
    ASSERT_EQ(engine::readRegionOpenIdReply(kRegionReply, games, config, packageName),
              engine::RegionReplyResult::kRead);
    // Must be an ASSERT: with an empty list, the access to games[0] below would be undefined
    // behaviour.
    ASSERT_EQ(games.size(), 1u);
    const GameInfo& game = games[0];
    EXPECT_EQ(game.packageName, L"com.game.one");
    EXPECT_EQ(game.gameName, L"Game \u6e38");
    EXPECT_EQ(game.downloadUrl, L"https://a/g.apk");
    EXPECT_FALSE(game.fromAppStore);
    EXPECT_TRUE(game.xapk);
    EXPECT_EQ(game.resolution, L"1280x720");
    EXPECT_EQ(game.gameId, L"4242");
    EXPECT_TRUE(game.pictureUrl.empty());
    EXPECT_EQ(packageName, L"com.game.one");
    EXPECT_EQ(config.runApp, L"com.game.one");
    EXPECT_EQ(config.launchV, L"https://p/v.jpg");
    EXPECT_EQ(config.launchH, L"https://p/h.jpg");
    EXPECT_EQ(config.title, L"T");
    EXPECT_EQ(config.shortcutUrl, L"https://p/i.png");
    EXPECT_EQ(config.desktopGamePng, L"https://p/g.png");
    EXPECT_EQ(config.shortcutName, L"GN");
    EXPECT_EQ(config.installBg, L"https://p/bg.jpg");
    EXPECT_EQ(config.wallpaper, L"https://p/w.jpg");
    EXPECT_TRUE(config.cleanModel);
    // Start-up pictures of its own: no ads.
    EXPECT_FALSE(config.ad);
}

// Without a package name there is nothing to install, so the list, packageName and runApp stay as
// they were, yet the reply still counts as read and its settings are taken.
TEST(RegionReplyTest, DataWithoutPackageNameAddsNoGameButSetsAdFlagAndPictures)
{
    GameInfoList games;
    PackageConfig config;
    // Preset to the opposite of the expected result, so that the true below can come only from the
    // reader having written the flag.
    config.ad = false;
    std::wstring packageName = L"keep";
    const char json[] = "{\"data\":{\"installBg\":\"https://p/bg.jpg\",\"desktopGameIco\":\"https://p/i.png\"}}";
    ASSERT_EQ(engine::readRegionOpenIdReply(json, games, config, packageName), engine::RegionReplyResult::kRead);
    EXPECT_TRUE(games.empty());
    EXPECT_EQ(packageName, L"keep");
    EXPECT_TRUE(config.runApp.empty());
    EXPECT_TRUE(config.ad);
    EXPECT_EQ(config.installBg, L"https://p/bg.jpg");
    EXPECT_EQ(config.shortcutUrl, L"https://p/i.png");
}

struct AdCase {
    const char* json;
    bool ad;
};

// ad ends up false when blockAds is a non-zero integer, negative ones included, or when either
// playerLoadingBg text is non-empty. A blockAds of another type counts as absent and so does not
// block: "1", 1.5 and true all leave ads on.
TEST(RegionReplyTest, AdFlagFollowsBlockAdsAndTheStartUpPictures)
{
    const AdCase cases[] = {
        {"{\"data\":{}}", true},
        {"{\"data\":{\"blockAds\":0}}", true},
        {"{\"data\":{\"blockAds\":2}}", false},
        {"{\"data\":{\"blockAds\":-1}}", false},
        {"{\"data\":{\"blockAds\":\"1\"}}", true},   // a text is no integer
        {"{\"data\":{\"blockAds\":1.5}}", true},     // nor is a fraction
        {"{\"data\":{\"blockAds\":true}}", true},
        {"{\"data\":{\"playerLoadingBgH\":\"h\"}}", false},
        {"{\"data\":{\"playerLoadingBgV\":\"v\"}}", false},
        {"{\"data\":{\"playerLoadingBgV\":\"\"}}", true},
    };
    for (const AdCase& c : cases) {
        GameInfoList games;
        PackageConfig config;
        std::wstring packageName;
        engine::readRegionOpenIdReply(c.json, games, config, packageName);
        EXPECT_EQ(config.ad, c.ad) << c.json;
    }
}

// A mistyped member is neither converted nor an error. The number 7 as packageName therefore means
// no game at all, and cleanmodel "1" does not set the flag, because this reply form expects an
// integer.
TEST(RegionReplyTest, MembersOfOtherTypesAreAbsent)
{
    const char json[] =
        "{\"data\":{\"packageName\":7,\"installFileName\":null,\"installApkUrl\":[],\"gameid\":\"12\","
        "\"cleanmodel\":\"1\",\"xapk\":true,\"resolution\":{},\"installBg\":false}}";
    GameInfoList games;
    PackageConfig config;
    std::wstring packageName = L"keep";
    ASSERT_EQ(engine::readRegionOpenIdReply(json, games, config, packageName), engine::RegionReplyResult::kRead);
    EXPECT_TRUE(games.empty());
    EXPECT_EQ(packageName, L"keep");
    EXPECT_FALSE(config.cleanModel);
    EXPECT_TRUE(config.installBg.empty());
}

// An empty installApkUrl marks the game as one from the app store. The absent installFileName
// gives the fallback name "app", and the absent gameid stays empty instead of becoming "0".
TEST(RegionReplyTest, GameWithoutApkUrlComesFromTheAppStore)
{
    const char json[] = "{\"data\":{\"packageName\":\"com.g\",\"installApkUrl\":\"\",\"xapk\":0}}";
    GameInfoList games;
    PackageConfig config;
    std::wstring packageName;
    engine::readRegionOpenIdReply(json, games, config, packageName);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].fromAppStore);
    EXPECT_FALSE(games[0].xapk);
    EXPECT_EQ(games[0].gameName, L"app");
    EXPECT_TRUE(games[0].gameId.empty());
}

// Pairs a reply with the exact reason expected, since the reader tells three kinds of failure
// apart.
struct RegionFailureCase {
    const char* json;
    engine::RegionReplyResult result;
};

// A data member that is null is present but of the wrong type, so it gives kDataNotObject, whereas
// a missing one gives kNoData. The array around a valid reply fails at the outermost level
// already.
TEST(RegionReplyTest, BrokenRepliesEndWithTheirReasonAndTakeNothing)
{
    const RegionFailureCase cases[] = {
        {"", engine::RegionReplyResult::kNotObject},
        {"{\"data\":{\"packageName\":\"com.g\"", engine::RegionReplyResult::kNotObject},
        {"[{\"data\":{}}]", engine::RegionReplyResult::kNotObject},
        {"{\"code\":0}", engine::RegionReplyResult::kNoData},
        {"{\"data\":\"com.g\"}", engine::RegionReplyResult::kDataNotObject},
        {"{\"data\":[{\"packageName\":\"com.g\"}]}", engine::RegionReplyResult::kDataNotObject},
        {"{\"data\":null}", engine::RegionReplyResult::kDataNotObject},
    };
    for (const RegionFailureCase& c : cases) {
        GameInfoList games;
        PackageConfig config;
        // An object as empty as {"data":{}} would turn ad to true, so this preset false shows that
        // a failed read stops before the flag is worked out.
        config.ad = false;
        config.installBg = L"old";
        std::wstring packageName = L"keep";
        EXPECT_EQ(engine::readRegionOpenIdReply(c.json, games, config, packageName), c.result) << c.json;
        EXPECT_TRUE(games.empty()) << c.json;
        EXPECT_FALSE(config.ad) << c.json;
        EXPECT_EQ(config.installBg, L"old") << c.json;
        EXPECT_EQ(packageName, L"keep") << c.json;
    }
}

// Serves both parseAppList, which reads the result array, and parsePackageConfig, which reads the
// members beside it. Flags inside the array are texts, those outside are integers, and root is a
// boolean. Note the capital V in launch_V next to the lower-case launch_h.
const char kPropertiesReply[] =
    "{\"code\":200,\"result\":["
    "{\"app_download_url\":\"https://a/1.apk\",\"app_package_name\":\"com.one\",\"gamename\":\"One \xE6\xB8\xB8\","
    "\"game_slt_url\":\"https://p/1.png\",\"resolution\":\"1280x720\",\"gameid\":\"11\",\"xapk\":\"1\","
    "\"from_appstore\":\"1\"},"
    "{\"app_package_name\":\"com.two\",\"xapk\":\"true\",\"from_appstore\":1},"
    "{\"gamename\":\"nothing to install\"},"
    "17, \"text\", null, [],"
    "{\"gameid\":\"33\"}],"
    "\"launch_h\":\"https://p/h.jpg\",\"launch_V\":\"https://p/v.jpg\",\"title\":\"Title \xE6\xB8\xB8\","
    "\"runapp\":\"com.one\",\"qqlink\":\"q\",\"shortcutname\":\"SN\",\"shortcuturl\":\"https://p/i.png\","
    "\"heapsize\":\"2048\",\"ad\":0,\"cleanmodel\":3,\"runappstore\":0,\"root\":true}";

// Entries are appended: one present before plus three taken makes four. The object with just a
// gamename and the four non-objects are skipped without ending the walk, so the last entry is
// still reached, and its gameid alone is enough. Unlike in the region reply, a missing download
// address does not imply the app store; com.two has none and fromAppStore stays false.
TEST(AppListTest, TakesEveryObjectThatNamesSomethingToInstall)
{
    GameInfoList games(1);   // what was there stays
    engine::parseAppList(kPropertiesReply, games);
    ASSERT_EQ(games.size(), 4u);
    const GameInfo& one = games[1];
    EXPECT_EQ(one.downloadUrl, L"https://a/1.apk");
    EXPECT_EQ(one.packageName, L"com.one");
    EXPECT_EQ(one.gameName, L"One \u6e38");
    EXPECT_EQ(one.pictureUrl, L"https://p/1.png");
    EXPECT_EQ(one.resolution, L"1280x720");
    EXPECT_EQ(one.gameId, L"11");
    EXPECT_TRUE(one.xapk);
    EXPECT_TRUE(one.fromAppStore);
    const GameInfo& two = games[2];
    EXPECT_EQ(two.packageName, L"com.two");
    EXPECT_EQ(two.gameName, L"app");
    EXPECT_FALSE(two.xapk);          // only the text "1" sets a flag
    EXPECT_FALSE(two.fromAppStore);
    EXPECT_EQ(games[3].gameId, L"33");
    EXPECT_TRUE(games[3].packageName.empty());
}

// The first group are valid objects whose result is absent, of another type or empty; the second
// does not parse to an object at all. Both must leave the list empty.
TEST(AppListTest, RepliesWithoutAResultArrayAddNothing)
{
    const char* const replies[] = {
        "{}", "{\"result\":{}}", "{\"result\":\"x\"}", "{\"result\":null}", "{\"result\":[]}",
    };
    for (const char* json : replies) {
        GameInfoList games;
        engine::parseAppList(json, games);
        EXPECT_TRUE(games.empty()) << json;
    }
    for (const char* json : kBrokenReplies) {
        GameInfoList games;
        engine::parseAppList(json, games);
        EXPECT_TRUE(games.empty()) << json;
    }
}

// An integer flag is set by values other than 1 too, as cleanmodel 3 shows, while the boolean root
// is stored as the number 1.
TEST(PackageConfigTest, TakesEachMemberOfItsType)
{
    PackageConfig config;
    engine::parsePackageConfig(kPropertiesReply, config);
    EXPECT_EQ(config.launchH, L"https://p/h.jpg");
    EXPECT_EQ(config.launchV, L"https://p/v.jpg");
    EXPECT_EQ(config.title, L"Title \u6e38");
    EXPECT_EQ(config.runApp, L"com.one");
    EXPECT_EQ(config.qqLink, L"q");
    EXPECT_EQ(config.shortcutName, L"SN");
    EXPECT_EQ(config.shortcutUrl, L"https://p/i.png");
    EXPECT_EQ(config.heapSize, L"2048");
    EXPECT_FALSE(config.ad);
    EXPECT_TRUE(config.cleanModel);
    EXPECT_FALSE(config.runAppStore);
    EXPECT_EQ(config.root, 1);
}

// Presets are chosen so that a lenient conversion would show: ad "0" or cleanmodel false would
// clear a true flag, and root 1 would replace the 0. Even 0.0 is not taken as the integer 0, so
// runAppStore, not preset here, keeps its default of true.
TEST(PackageConfigTest, MissingOrMistypedMembersKeepThePreviousValues)
{
    PackageConfig before;
    before.title = L"old title";
    before.heapSize = L"1024";
    before.ad = true;
    before.cleanModel = true;
    before.root = 0;
    const char* const replies[] = {
        "{}",
        "{\"title\":5,\"heapsize\":2048,\"ad\":\"0\",\"cleanmodel\":false,\"root\":1,\"runappstore\":0.0}",
        "{\"root\":null,\"ad\":[0]}",
    };
    for (const char* json : replies) {
        // Starts again from the presets, so a change caused by one reply cannot carry over to the
        // next.
        PackageConfig config = before;
        engine::parsePackageConfig(json, config);
        EXPECT_EQ(config.title, L"old title") << json;
        EXPECT_EQ(config.heapSize, L"1024") << json;
        EXPECT_TRUE(config.ad) << json;
        EXPECT_TRUE(config.cleanModel) << json;
        EXPECT_TRUE(config.runAppStore) << json;
        EXPECT_EQ(config.root, 0) << json;
    }
    for (const char* json : kBrokenReplies) {
        PackageConfig config = before;
        engine::parsePackageConfig(json, config);
        EXPECT_EQ(config.title, L"old title") << json;
        EXPECT_EQ(config.root, 0) << json;
    }
}

TEST(PackageConfigTest, RootFalseIsZero)
{
    PackageConfig config;
    engine::parsePackageConfig("{\"root\":false}", config);
    EXPECT_EQ(config.root, 0);
}

}  // namespace

namespace {

// An empty gameId stands for a number that was not taken; the game itself is expected in each
// case.
struct GameIdCase {
    const char* json;
    const wchar_t* gameId;
};

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so its last digit survives only if the
// number never passes through floating point. 18446744073709551615 is 2^64 - 1 and must come out
// empty, not wrapped to -1. Zero is a real id and gives "0".
TEST(RegionReplyTest, GameIdIsTheIntegersDecimalText)
{
    const GameIdCase cases[] = {
        {"{\"data\":{\"packageName\":\"p\",\"gameid\":0}}", L"0"},
        {"{\"data\":{\"packageName\":\"p\",\"gameid\":-7}}", L"-7"},
        {"{\"data\":{\"packageName\":\"p\",\"gameid\":9007199254740993}}", L"9007199254740993"},
        {"{\"data\":{\"packageName\":\"p\",\"gameid\":42.5}}", L""},
        {"{\"data\":{\"packageName\":\"p\",\"gameid\":18446744073709551615}}", L""},   // beyond 64-bit signed
    };
    for (const GameIdCase& c : cases) {
        GameInfoList games;
        PackageConfig config;
        std::wstring packageName;
        engine::readRegionOpenIdReply(c.json, games, config, packageName);
        ASSERT_EQ(games.size(), 1u) << c.json;
        EXPECT_EQ(games[0].gameId, c.gameId) << c.json;
    }
}

}  // namespace
