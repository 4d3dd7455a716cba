// The stand-in's game-list open ids, read by the engine's own readers: the
// games come out as ones the installer downloads itself (a download URL, no
// game id, not from the app store), with the XAPK flag where it belongs.

#include "downloader/engine/config/hx_downloader_model_json.h"
#include "tests/support/standin.h"
#include "utility/net/http_downloader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string fetchReply(const std::wstring& path)
{
    utility::CHttpDownloader downloader;
    std::string body;
    EXPECT_TRUE(downloader.download2mem(body, test_support::standinUrl(L"/t/" + test_support::standinToken() + path)));
    return body;
}

void expectDownloadedGame(const GameInfo& game, const wchar_t* name, const wchar_t* package, bool xapk,
                          const wchar_t* urlEnd)
{
    // Narrows character by character, which is enough for the plain ASCII package names used here.
    SCOPED_TRACE(std::string(package, package + wcslen(package)));
    EXPECT_EQ(game.gameName, name);
    EXPECT_EQ(game.packageName, package);
    EXPECT_EQ(game.xapk, xapk);
    EXPECT_FALSE(game.fromAppStore);
    EXPECT_TRUE(game.gameId.empty());
    const std::wstring end = urlEnd;
    // Guards the subtraction below, which would wrap around for a URL shorter than the expected
    // end. A failure leaves only this helper, and the calling test goes on.
    ASSERT_GT(game.downloadUrl.size(), end.size());
    EXPECT_EQ(game.downloadUrl.substr(game.downloadUrl.size() - end.size()), end);
}

constexpr wchar_t kApk[] = L"Standin Apk";
constexpr wchar_t kXapk[] = L"Standin Xapk \u6d4b\u8bd5";

TEST(StandinGameListTest, OtherRegionsFormListsAnApkAndAnXapk)
{
    GameInfoList games;
    engine::parseAppList(fetchReply(L"/voz/properties?openid=4242400"), games);
    // Has to stop the test on a wrong count, since games[0] and games[1] are read next.
    ASSERT_EQ(games.size(), 2u);
    expectDownloadedGame(games[0], kApk, L"com.vantor.standin.apk", false, L"/gen/1052672/4243/standin-apk.apk");
    expectDownloadedGame(games[1], kXapk, L"com.vantor.standin.xapk", true, L"/gen/1573197/4244/standin-xapk.xapk");
    EXPECT_EQ(games[0].resolution, L"1280x720");
    EXPECT_TRUE(games[1].resolution.empty());
}

TEST(StandinGameListTest, RegionFormHoldsTheListsFirstGame)
{
    struct Case {
        const wchar_t* openId;
        const wchar_t* name;
        const wchar_t* package;
        bool xapk;
        const wchar_t* urlEnd;
    };
    // 4242400 is the id that yields two games in the other form; here it must yield the APK alone.
    const Case cases[] = {
        {L"4242400", kApk, L"com.vantor.standin.apk", false, L"/gen/1052672/4243/standin-apk.apk"},
        {L"4242401", kApk, L"com.vantor.standin.apk", false, L"/gen/1052672/4243/standin-apk.apk"},
        {L"4242402", kXapk, L"com.vantor.standin.xapk", true, L"/gen/1573197/4244/standin-xapk.xapk"},
    };
    for (const Case& row : cases) {
        GameInfoList games;
        PackageConfig config;
        std::wstring packageName;
        ASSERT_EQ(engine::readRegionOpenIdReply(
                      fetchReply(L"/player_files/openidconfig/" + std::wstring(row.openId) + L".data"), games, config,
                      packageName),
                  engine::RegionReplyResult::kRead);
        ASSERT_EQ(games.size(), 1u);
        expectDownloadedGame(games[0], row.name, row.package, row.xapk, row.urlEnd);
        EXPECT_EQ(packageName, row.package);
    }
}

}  // namespace
