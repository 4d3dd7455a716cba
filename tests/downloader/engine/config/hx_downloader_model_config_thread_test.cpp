// The configuration thread against the stand-in of the maker's services: the
// engine's hosts point at the stand-in under this test's token, with reply
// faults chosen by settings segments in that origin.

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/downloader/engine/support/started_model_fixture.h"
#include "tests/support/standin.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/message_pump.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kStandinGame[] = L"com.vantor.standin.game";
// Only against a hang: a wait for an event ends when the event comes.
constexpr DWORD kQuitHangGuardMs = 60000;

using ConfigThreadTest = testsupport::StartedModelTest;

TEST_F(ConfigThreadTest, FetchesTheEditionTheOpenIdsGameAndTheStartPagePicture)
{
    // As on a first install: the pictures' folder is not there yet (unless
    // another test has just put a file of its own in it).
    ::RemoveDirectoryW(pictureFolder.c_str());
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    const EditionValues edition = engine.getEdition();
    EXPECT_EQ(edition.ver, L"9.0.0.1");
    EXPECT_EQ(edition.verShow, L"9.0");
    EXPECT_EQ(edition.url, test_support::standinUrl(L"/t/" + token + L"/download/release/kqinst9.0.exe"));
    EXPECT_EQ(edition.urlSpare, edition.url + L"?spare=1");
    EXPECT_EQ(engine.getHeldVoz5().ver, L"5.0.0.1");
    EXPECT_EQ(engine.getVersion(), L"9.0.0.1");

    const GameInfoList games = engine.getGameList();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].packageName, kStandinGame);
    EXPECT_EQ(games[0].gameName, L"Standin Game");
    EXPECT_EQ(games[0].gameId, L"4242");
    EXPECT_FALSE(games[0].fromAppStore);
    EXPECT_EQ(engine.getPackageName(), kStandinGame);
    const PackageConfig settings = engine.getPackageConfig();
    EXPECT_EQ(settings.title, L"Standin Game \u6d4b\u8bd5");
    EXPECT_EQ(settings.runApp, kStandinGame);
    EXPECT_FALSE(settings.ad);   // the game brings its own start-up pictures

    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return !gameInfos.empty(); }));
    EXPECT_EQ(gameInfos[0].background, pictureFolder + L"\\" + openId + L"_bg.jpg");
    EXPECT_TRUE(gameInfos[0].icon.empty());
    EXPECT_TRUE(gameInfos[0].name.empty());
    EXPECT_EQ(gameInfos[0].thread, uiThread);
    std::uint64_t size = 0;
    EXPECT_TRUE(utility::ufile::getFileSize(gameInfos[0].background, size));
    EXPECT_GT(size, HXDownloaderModel::kMinPictureBytes);
    EXPECT_TRUE(logged(L"version:9.0.0.1 url:" + edition.url + L" spareurl:" + edition.urlSpare));
}

struct KindCase {
    const wchar_t* type;
    const wchar_t* ver;
    const wchar_t* file;
};

TEST_F(ConfigThreadTest, EditionFollowsTheTypeInTheFileName)
{
    const KindCase cases[] = {
        {L"vantor3", L"3.0.0.1", L"kqinst3.0.exe"},
        {L"Vantor64", L"64.0.0.1", L"kqinst64.exe"},
        {L"vantor5", L"5.0.0.1", L"kqinst5.0.exe"},
        {L"vantor5(64)", L"5.64.0.1", L"kqinst5(64).exe"},
        {L"vantor7", L"9.0.0.1", L"kqinst9.0.exe"},   // unknown: the default edition
    };
    for (const KindCase& c : cases) {
        ConfigImp::getInstance()->productKind = kProductVantor9;
        // A short open id: no per-openid fetch.
        HXDownloaderModel& engine = start(L"", c.type, L"12");
        ASSERT_TRUE(finished()) << c.type;
        EXPECT_EQ(engine.getVersion(), c.ver) << c.type;
        EXPECT_EQ(engine.getEdition().url,
                  test_support::standinUrl(L"/t/" + token + L"/download/release/" + c.file))
            << c.type;
    }
    EXPECT_EQ(requestsFor("openidconfig"), 0);
}

struct BrokenEditionCase {
    const wchar_t* settings;
    bool fetchFails;   // WinINet reports a failure rather than a body
};

TEST_F(ConfigThreadTest, BrokenEditionRepliesLeaveNoVersionAndNoUrl)
{
    const BrokenEditionCase cases[] = {
        {L"/set/config=status-500", true},
        {L"/set/config=no-reply", true},
        {L"/set/config=empty", false},
        {L"/set/config=malformed", false},
        {L"/set/config=not-object", false},
        {L"/set/config=wrong-types", false},
        {L"/set/config=no-editions", false},
        // Transfers without end: both stacks give up at their bounds.
        {L"/set/config=redirect-loop", true},
        {L"/set/config=endless", true},
        {L"/set/config=endless-declared", true},
    };
    for (const BrokenEditionCase& c : cases) {
        testsupport::LogCapture rowLog;
        HXDownloaderModel& engine = start(c.settings, L"vantor9", L"12");
        ASSERT_TRUE(finished()) << c.settings;
        const EditionValues edition = engine.getEdition();
        EXPECT_TRUE(edition.ver.empty()) << c.settings;
        EXPECT_TRUE(edition.url.empty()) << c.settings;
        EXPECT_TRUE(edition.urlSpare.empty()) << c.settings;
        const std::vector<std::wstring> texts = rowLog.texts();
        const auto has = [&texts](const wchar_t* text) {
            return std::find(texts.begin(), texts.end(), std::wstring(text)) != texts.end();
        };
        EXPECT_EQ(has(L"error 1"), c.fetchFails) << c.settings;
        EXPECT_EQ(has(L"error 2"), std::wstring(c.settings) != L"/set/config=wrong-types" &&
                                       std::wstring(c.settings) != L"/set/config=no-editions")
            << c.settings;
    }
}

TEST_F(ConfigThreadTest, EditionWithoutSpareUrlUsesTheMainOneTwice)
{
    HXDownloaderModel& engine = start(L"/set/config=missing-members", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    const EditionValues edition = engine.getEdition();
    EXPECT_TRUE(edition.ver.empty());
    EXPECT_EQ(edition.url, test_support::standinUrl(L"/t/" + token + L"/download/release/kqinst9.0.exe"));
    EXPECT_EQ(edition.urlSpare, edition.url);
}

// Writes the machine-wide configuration file and removes it at scope end.
class ConfigCacheFile {
public:
    explicit ConfigCacheFile(const std::string& content)
    {
        written_ = testsupport::writeFileBytes(HXDownloaderModel::kConfigCacheFile, content);
    }
    ~ConfigCacheFile() { ::DeleteFileW(HXDownloaderModel::kConfigCacheFile); }
    bool written() const { return written_; }

private:
    bool written_ = false;
};

TEST_F(ConfigThreadTest, CacheFileOnDriveCReplacesTheFetch)
{
    ConfigCacheFile cache("{\"voz9\":{\"ver\":\"7.7\",\"url\":\"http://cache.invalid/kqinst_7.7.exe\"}}");
    ASSERT_TRUE(cache.written());
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    EXPECT_EQ(engine.getVersion(), L"7.7");
    EXPECT_EQ(engine.getEdition().urlSpare, L"http://cache.invalid/kqinst_7.7.exe");
    EXPECT_TRUE(logged(L"read tarvelex from cache"));
    EXPECT_EQ(requestsFor("kq/tarvelex"), 0);
}

TEST_F(ConfigThreadTest, BrokenCacheFileIsNoConfiguration)
{
    // The last one is a valid configuration, but far larger than any is.
    const std::string oversized = "{\"voz9\":{\"ver\":\"9\"},\"pad\":\"" + std::string(17 * 1024 * 1024, 'p') + "\"}";
    for (const std::string& content : {std::string(), std::string("{\"voz9\":"), std::string("[]"), oversized}) {
        ConfigCacheFile cache(content);
        ASSERT_TRUE(cache.written());
        testsupport::LogCapture rowLog;
        HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
        ASSERT_TRUE(finished()) << content.substr(0, 20);
        EXPECT_TRUE(engine.getVersion().empty()) << content.substr(0, 20);
        const std::vector<std::wstring> texts = rowLog.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"error 2"), texts.end()) << content.substr(0, 20);
    }
    EXPECT_EQ(requestsFor("kq/tarvelex"), 0);
}

TEST_F(ConfigThreadTest, FolderNamedLikeTheCacheFileIsNoConfiguration)
{
    ASSERT_TRUE(::CreateDirectoryW(HXDownloaderModel::kConfigCacheFile, nullptr));
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    const bool done = finished();
    ::RemoveDirectoryW(HXDownloaderModel::kConfigCacheFile);
    ASSERT_TRUE(done);
    EXPECT_FALSE(logged(L"read tarvelex from cache"));
    EXPECT_EQ(requestsFor("kq/tarvelex"), 1);
    EXPECT_EQ(engine.getVersion(), L"9.0.0.1");
}

TEST_F(ConfigThreadTest, CacheFileThatCannotBeReadIsNoConfiguration)
{
    ConfigCacheFile cache("{\"voz9\":{\"ver\":\"7.7\",\"url\":\"http://cache.invalid/kqinst_7.7.exe\"}}");
    ASSERT_TRUE(cache.written());
    // Held open without sharing: the engine sees the file but cannot read it.
    const HANDLE held = ::CreateFileW(HXDownloaderModel::kConfigCacheFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    const bool done = finished();
    ::CloseHandle(held);
    ASSERT_TRUE(done);
    EXPECT_TRUE(logged(L"read tarvelex from cache"));
    EXPECT_TRUE(logged(L"tarvelex cannot be read"));
    EXPECT_TRUE(logged(L"error 2"));
    EXPECT_TRUE(engine.getVersion().empty());
    EXPECT_EQ(requestsFor("kq/tarvelex"), 0);
}

TEST_F(ConfigThreadTest, OpenIdOfFiveDigitsOrTheTestAccountFetchesItsConfiguration)
{
    const struct {
        const wchar_t* openId;
        int fetches;
    } cases[] = {{L"123", 1}, {L"1234", 0}, {L"12345", 1}};
    int total = 0;
    for (const auto& c : cases) {
        start(L"/set/openid=empty", L"vantor9", c.openId);
        ASSERT_TRUE(finished()) << c.openId;
        total += c.fetches;
        EXPECT_EQ(requestsFor("openidconfig"), total) << c.openId;
        EXPECT_EQ(requestsFor(std::string("openidconfig/") + std::string(c.openId, c.openId + wcslen(c.openId)) +
                              ".data"),
                  c.fetches)
            << c.openId;
    }
}

TEST_F(ConfigThreadTest, RegionReplyWithoutAGameStillBringsThePictures)
{
    HXDownloaderModel& engine = start(L"/set/openid=missing-members");
    ASSERT_TRUE(finished());
    EXPECT_TRUE(engine.getGameList().empty());
    EXPECT_EQ(engine.getPackageName(), L"com.file.pkg");
    EXPECT_FALSE(engine.getPackageConfig().ad);
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return !gameInfos.empty(); }));
    EXPECT_EQ(gameInfos[0].background, pictureFolder + L"\\" + openId + L"_bg.jpg");
}

TEST_F(ConfigThreadTest, BrokenOpenIdRepliesTakeNothingAndDeliverNoPicture)
{
    for (const wchar_t* settings : {L"/set/openid=malformed", L"/set/openid=not-object", L"/set/openid=wrong-types",
                                    L"/set/openid=empty", L"/set/openid=status-500", L"/set/openid=no-reply",
                                    L"/set/openid=redirect-loop", L"/set/openid=endless"}) {
        HXDownloaderModel& engine = start(settings);
        ASSERT_TRUE(finished()) << settings;
        EXPECT_EQ(engine.getVersion(), L"9.0.0.1") << settings;
        EXPECT_TRUE(engine.getGameList().empty()) << settings;
        EXPECT_EQ(engine.getPackageName(), L"com.file.pkg") << settings;
        const PackageConfig config = engine.getPackageConfig();
        EXPECT_TRUE(config.ad) << settings;
        EXPECT_TRUE(config.installBg.empty()) << settings;
        EXPECT_TRUE(config.title.empty()) << settings;
    }
    testsupport::pumpMessagesFor(200);
    EXPECT_TRUE(gameInfos.empty());
}

TEST_F(ConfigThreadTest, OtherRegionsReadTheAppListAndThePackageSettings)
{
    ConfigImp::getInstance()->setRegion(L"tw");
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    EXPECT_EQ(requestsFor("voz/properties?openid=" + std::string(openId.begin(), openId.end()) +
                          "&packageName=com.file.pkg"),
              1);
    const GameInfoList games = engine.getGameList();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].packageName, L"com.file.pkg");
    EXPECT_EQ(games[0].gameId, L"4242");
    EXPECT_EQ(games[0].resolution, L"1280x720");
    EXPECT_FALSE(games[0].fromAppStore);
    const PackageConfig config = engine.getPackageConfig();
    EXPECT_EQ(config.title, L"Standin Game \u6d4b\u8bd5");
    EXPECT_EQ(config.heapSize, L"2048");
    EXPECT_FALSE(config.ad);
    EXPECT_TRUE(config.cleanModel);
    EXPECT_FALSE(config.runAppStore);
    EXPECT_EQ(config.root, 0);
    // This form names no start-page pictures.
    testsupport::pumpMessagesFor(200);
    EXPECT_TRUE(gameInfos.empty());
}

TEST_F(ConfigThreadTest, GameIconIsTheStartPagePictureWhenTheBackgroundCannotBeStored)
{
    // A folder in the background file's place: its download cannot succeed.
    const std::wstring blocked = pictureFolder + L"\\" + openId + L"_bg.jpg";
    ASSERT_TRUE(::CreateDirectoryW(blocked.c_str(), nullptr));
    start(L"");
    const bool done = finished();
    ::RemoveDirectoryW(blocked.c_str());
    ASSERT_TRUE(done);
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return !gameInfos.empty(); }));
    EXPECT_TRUE(gameInfos[0].background.empty());
    EXPECT_EQ(gameInfos[0].icon, pictureFolder + L"\\" + openId + L"_icon.png");
    EXPECT_EQ(gameInfos[0].name, L"Standin Game");
    EXPECT_EQ(testsupport::readFileBytes(gameInfos[0].icon).substr(1, 3), "PNG");
}

// The services' configuration replies take no transport faults, so these
// tests serve a configuration file of their own through the stand-in's
// static folder, behind a fault prefix: the origin is
// "<stand-in><prefix>/static/<token>".
std::wstring staticConfigOrigin(const std::wstring& token, const std::wstring& prefix, const std::string& content)
{
    const std::wstring folder = test_support::standinRoot() + L"\\static\\" + token;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ::CreateDirectoryW((folder + L"\\kq").c_str(), nullptr);
    EXPECT_TRUE(testsupport::writeFileBytes(folder + L"\\kq\\tarvelex", content));
    return test_support::standinUrl(prefix + L"/static/" + token);
}

TEST_F(ConfigThreadTest, EditionComesOverLibcurlWhenWinInetFails)
{
    // The first request of the key fails with 503: WinINet's. The second,
    // libcurl's, gets the configuration.
    const std::wstring origin = staticConfigOrigin(
        token, L"/fault/flaky/1/" + token, "{\"voz9\":{\"ver\":\"9.5\",\"url\":\"http://static.invalid/kqinst9.exe\"}}");
    HXDownloaderModel& engine = startAt(origin, L"vantor9", L"12");
    ASSERT_TRUE(finished());
    EXPECT_EQ(engine.getVersion(), L"9.5");
    EXPECT_EQ(engine.getEdition().urlSpare, L"http://static.invalid/kqinst9.exe");
    EXPECT_TRUE(logged(L"error 1"));
    EXPECT_FALSE(logged(L"error 2"));
}

TEST_F(ConfigThreadTest, ErrorPageOverLibcurlIsNoConfiguration)
{
    HXDownloaderModel& engine = start(L"/set/config=status-500", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    // WinINet refuses the 500; libcurl takes its text, which is no JSON.
    EXPECT_EQ(requestsFor("kq/tarvelex"), 2);
    EXPECT_TRUE(logged(L"error 1"));
    EXPECT_TRUE(logged(L"error 2"));
    EXPECT_TRUE(engine.getVersion().empty());
}

TEST_F(ConfigThreadTest, QuitDuringAPacedReplyCancelsTheTransferAndTheThreadEndsByItself)
{
    // 2 MB at 20 kB a second: the reply would take 100 s to arrive, in
    // chunks that keep coming, so the transfer sees its cancellation soon.
    const std::string content =
        "{\"voz9\":{\"ver\":\"9.5\",\"url\":\"" + std::string(2000000, 'u') + "\"}}";
    HXDownloaderModel& engine =
        startAt(staticConfigOrigin(token, L"/fault/rate/20000", content), L"vantor9", L"12");
    // The quit must meet the body's reads, which a cancellation ends as soon
    // as the next bytes arrive, not the request still waiting for its headers,
    // which the platform cannot break off (that road ends in the stop's
    // termination). The transfer logs the declared length once the headers
    // are in, right before its first read; on a loaded machine that can take
    // seconds.
    const std::wstring bodyUnderWay = L"total " + std::to_wstring(content.size());
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&] { return logged(bodyUnderWay); }, kQuitHangGuardMs));
    HANDLE thread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), engine.getConfigThreadHandle(), ::GetCurrentProcess(),
                                  &thread, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));
    utility::ScopedHandle threadCopy(thread);
    // The stop's last resort, which it logs.
    const std::wstring terminated = L"thread " + std::to_wstring(::GetThreadId(threadCopy.get())) +
                                    L" did not stop within " +
                                    std::to_wstring(HXDownloaderModel::kThreadStopTimeoutMs) + L" ms: terminating it";
    engine.stop();
    EXPECT_EQ(::WaitForSingleObject(threadCopy.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(logged(terminated));
    DWORD exitCode = 1;
    EXPECT_TRUE(::GetExitCodeThread(threadCopy.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);   // returned, not terminated
    EXPECT_TRUE(logged(L"error 1"));
    EXPECT_FALSE(logged(L"get config end"));
    EXPECT_TRUE(engine.getVersion().empty());
}

TEST_F(ConfigThreadTest, QuitDuringTheFetchLeavesNoThreadRunningAndTakesNothing)
{
    HXDownloaderModel& engine = start(L"/set/config=slow-30000");
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return requestsFor("kq/tarvelex") == 1; }));
    HANDLE thread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), engine.getConfigThreadHandle(), ::GetCurrentProcess(),
                                  &thread, SYNCHRONIZE, FALSE, 0));
    utility::ScopedHandle threadCopy(thread);
    engine.stop();
    // The transfer is cancelled first; where the platform cannot break off a
    // request still waiting for its headers (Wine), the thread is ended after
    // the stop's grace period. Either way it is gone when stop() returns.
    EXPECT_EQ(engine.getConfigThreadHandle(), nullptr);
    EXPECT_EQ(::WaitForSingleObject(threadCopy.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(logged(L"get config end"));
    EXPECT_TRUE(engine.getVersion().empty());
    EXPECT_TRUE(engine.getEdition().urlSpare.empty());
    testsupport::pumpMessagesFor(200);
    EXPECT_TRUE(gameInfos.empty());
}

}  // namespace
