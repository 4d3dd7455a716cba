// The engine object as the entry point and the main window use it: start-up
// from the file name and command line, the accessors, the switch to the
// 32-bit-compatible edition, the browser URL and shutdown.

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/downloader/engine/support/standin_records.h"
#include "tests/downloader/engine/support/started_model_fixture.h"
#include "tests/support/standin.h"
#include "downloader/engine/model/hx_downloader_model_install_path.h"
#include "downloader/engine/model/hx_downloader_model_launch.h"
#include "tests/utility/support/com_apartment.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/disk/desktop_shortcut.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace {

using ModelTest = testsupport::StartedModelTest;

// Two sources feed start-up. The file name gives the edition, the open id and the package, while
// the command line gives the game. Each keeps its own package: com.file.pkg stays with the engine,
// com.cmd.game goes into the game list.
TEST_F(ModelTest, StartUpTakesTheFileNameAndTheCommandLinesGame)
{
    // The command line is one quoted text of key=value pairs separated by "|". Here name, package
    // and apkurl become gameName, packageName and downloadUrl of a single list entry.
    HXDownloaderModel& engine =
        start(L"", L"Vantor64", L"", L"\"name=Cmd Game|package=com.cmd.game|apkurl=http://apk.invalid/g.apk\"");
    // The capital V in "Vantor64" does not matter: the 64 edition is still selected.
    EXPECT_EQ(ConfigImp::getInstance()->productKind, kProductVantor64);
    EXPECT_EQ(engine.getOpenId(), openId);
    EXPECT_EQ(engine.getGameId(), L"");   // four pieces: no game id
    EXPECT_FALSE(engine.getDeviceId().empty());
    EXPECT_FALSE(engine.getInstallPath().empty());
    EXPECT_TRUE(logged(L"openid is " + openId + L", package is com.file.pkg"));
    EXPECT_TRUE(logged(L"cmdline is Cmd Game, com.cmd.game, http://apk.invalid/g.apk"));
    // The checks above need only the parsed names. Those below, such as the version, are made
    // after the configuration thread is done.
    ASSERT_TRUE(finished());
    // The command line named a game: no per-openid configuration is fetched.
    EXPECT_EQ(requestsFor("openidconfig"), 0);
    const GameInfoList games = engine.getGameList();
    // The list holds the command line's game and nothing else, so the package from the file name
    // adds no second entry.
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].downloadUrl, L"http://apk.invalid/g.apk");
    EXPECT_EQ(games[0].gameName, L"Cmd Game");
    EXPECT_EQ(games[0].packageName, L"com.cmd.game");
    EXPECT_FALSE(games[0].fromAppStore);
    EXPECT_FALSE(games[0].xapk);
    EXPECT_EQ(engine.getVersion(), L"64.0.0.1");
    EXPECT_EQ(engine.getPackageName(), L"com.file.pkg");
}

// "VantorSetup" has no pieces to split, so the product kind stays at kProductVantor9 and the
// version is that edition's, 9.0.0.1. The open id and package stay empty, and with no open id no
// per-openid request goes out.
TEST_F(ModelTest, FileNameWithoutPiecesKeepsTheDefaults)
{
    model = std::make_unique<HXDownloaderModel>();
    // Set before initFromName(), which starts the requests; they then go to this test's own token
    // and can be counted.
    serviceOverride.set(test_support::standinUrl(L"/t/" + token).c_str());
    model->initFromName(L"VantorSetup", L"");
    ASSERT_TRUE(finished());
    EXPECT_EQ(ConfigImp::getInstance()->productKind, kProductVantor9);
    EXPECT_TRUE(model->getOpenId().empty());
    EXPECT_TRUE(model->getPackageName().empty());
    EXPECT_TRUE(model->getGameList().empty());
    EXPECT_EQ(model->getVersion(), L"9.0.0.1");
    EXPECT_EQ(requestsFor("openidconfig"), 0);
}

TEST_F(ModelTest, InitReadsTheProgramsOwnFileName)
{
    // The edition comes from the name of the running program: here the test
    // program's own, whatever its build calls it.
    wchar_t modulePath[MAX_PATH] = {};
    // A null module handle asks for the path of the running program; a result of 0 would mean
    // failure.
    ASSERT_GT(::GetModuleFileNameW(nullptr, modulePath, MAX_PATH), 0u);
    const std::wstring ownName = utility::ufile::getFileName(modulePath, false);
    // Makes sure the path was cut down to the expected program name before anything is derived
    // from it.
    ASSERT_NE(ownName.find(L"downloader_engine"), std::wstring::npos) << ownName;
    // The expected fields come from the same parser the engine uses. The test thus checks that
    // init() passes on the program's own name, whatever that name is, and leaves the parsing rules
    // themselves alone.
    const engine::OwnNameFields expected = engine::parseOwnName(ownName);
    model = std::make_unique<HXDownloaderModel>();
    serviceOverride.set(test_support::standinUrl(L"/t/" + token).c_str());
    model->init(nullptr);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(logged(L"HXDownloaderModel::exe filename= " + ownName));
    // A name of fewer than four pieces gives no edition fields.
    const std::wstring typeLine = L"type: " + expected.type + L", package:" + expected.rawPackage +
                                  L", openID:" + expected.rawOpenId + L" gameID " + expected.rawGameId;
    // Compared in both directions: the line has to be there when a type was parsed and has to be
    // missing when the type is empty.
    EXPECT_EQ(logged(typeLine), !expected.type.empty());
    EXPECT_EQ(model->getPackageName(), expected.package);
    EXPECT_EQ(model->getOpenId(), expected.openId);
    EXPECT_EQ(model->getGameId(), expected.gameId);
    EXPECT_EQ(ConfigImp::getInstance()->productKind, kProductVantor9);
}

// The address is the edition's spare URL with a file name added as parameter n. That name carries
// the 1234 given to start(), as in kqinst9.0_kq_1234_kq.exe.
TEST_F(ModelTest, BrowserUrlNamesTheSparePackageAfterTheOpenId)
{
    HXDownloaderModel& engine = start(L"", L"vantor9", L"1234");
    ASSERT_TRUE(finished());
    const std::wstring spare = engine.getEdition().urlSpare;
    // The spare URL already has a query, which is why the file name below is joined with "&n=" and
    // not with "?n=".
    ASSERT_EQ(spare.back(), L'1');   // ends in "?spare=1"
    EXPECT_EQ(engine.getBrowserDownloadUrl(), spare + L"&n=kqinst9.0_kq_1234_kq.exe");
}

TEST_F(ModelTest, BrowserUrlFallsBackToTheBuiltInPackageWithoutConfiguration)
{
    HXDownloaderModel& engine = start(L"/set/config=status-500", L"vantor64", L"1234");
    ASSERT_TRUE(finished());
    // The fallback is built on the overridden service origin, so the fault path shows up in the
    // expected text as well. It names the 9.0 package even though the file name asked for
    // vantor64, and having no query of its own it takes "?n=".
    EXPECT_EQ(engine.getBrowserDownloadUrl(),
              test_support::standinUrl(L"/t/" + token +
                                       L"/set/config=status-500/download/release/kqinst9.0.exe?n=kqinst9.0_kq_1234_kq.exe"));
}

// The configuration must have arrived before the switch, since switchTo32Player() takes over
// values the engine has held since then.
TEST_F(ModelTest, SwitchTo32PlayerTakesTheHeldVoz5ValuesAndItsInstallFolder)
{
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    // The product kind is set by hand here; the engine was started as vantor9, and the shared
    // ConfigImp instance would otherwise still say so.
    ConfigImp::getInstance()->productKind = kProductVantor5;
    engine.switchTo32Player();
    EXPECT_EQ(engine.getVersion(), L"5.0.0.1");
    EXPECT_EQ(engine.getVersionShow(), L"5.0");
    EXPECT_EQ(engine.getEdition().url, engine.getHeldVoz5().url);
    // Nothing of this edition is installed: a fresh folder on the best drive.
    const std::wstring path = engine.getInstallPath();
    // Only the end of the path is compared, because the drive in front of it depends on the
    // machine.
    const std::wstring folder = L"tarvel\\Vantor4\\";
    // Keeps the subtraction in the next check from wrapping around when the path is shorter than
    // the folder.
    ASSERT_GE(path.size(), folder.size());
    EXPECT_EQ(path.substr(path.size() - folder.size()), folder);
    EXPECT_EQ(engine.getShortcutPlayerPath(), L"");
}

// A shortcut on the user's desktop, removed at scope end.
class DesktopLink {
public:
    // Writes the link at once. A constructor has no return value, so success is kept in saved_ and
    // the test has to ask saved() before relying on the link.
    DesktopLink(const std::wstring& name, const std::wstring& target)
        : path_(engine::desktopDirectory() + L"\\" + name)
    {
        helper::disk::ShellLinkFields fields;
        fields.targetPath = target;
        saved_ = helper::disk::writeShellLink(path_, fields) == helper::disk::ShellLinkResult::kSaved;
    }
    // Deletes without looking at saved_; if no link was written, DeleteFileW just fails and the
    // result is ignored.
    ~DesktopLink() { ::DeleteFileW(path_.c_str()); }
    bool saved() const { return saved_; }

private:
    std::wstring path_;
    bool saved_ = false;
};

// The install-path choice reads the product's real registry key and desktop,
// which runs of the install road write: these tests share the installer session.
TEST_F(ModelTest, EarlierInstallIsFoundThroughTheDesktopShortcut)
{
    // Shell links are COM objects, so the apartment has to exist before the link is written. Being
    // declared first, it also outlives the link and the folder.
    testsupport::ComApartment com;
    testsupport::ScratchFolder folder;
    // The file only has to exist as the link's target; two bytes are enough.
    ASSERT_TRUE(testsupport::writeFileBytes(folder.pathOf(L"hxplayer.exe"), "MZ"));
    // The vms folder is what makes isExistingInstall() true below.
    ASSERT_TRUE(::CreateDirectoryW(folder.pathOf(L"vms").c_str(), nullptr));
    // The link has to be on the desktop before start(), because the install path is chosen during
    // start-up and is checked below before the configuration has finished.
    DesktopLink link(ConfigImp::getInstance()->getShortcutName(), folder.pathOf(L"hxplayer.exe"));
    ASSERT_TRUE(link.saved());
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    // The path is the folder of the link's target, without hxplayer.exe but with a closing
    // backslash.
    EXPECT_EQ(engine.getInstallPath(), folder.path() + L"\\");
    EXPECT_EQ(engine.getShortcutPlayerPath(), folder.path() + L"\\");
    EXPECT_TRUE(engine.isExistingInstall());
    EXPECT_TRUE(logged(L"read player path from shortcut " + folder.path() + L"\\"));
    ASSERT_TRUE(finished());
}

// Works on an engine that was never started: setInstallPath() needs neither a file name nor a
// configuration.
TEST_F(ModelTest, SetInstallPathFollowsTheVmsFolder)
{
    model = std::make_unique<HXDownloaderModel>();
    testsupport::ScratchFolder folder;
    model->setInstallPath(folder.path());
    EXPECT_FALSE(model->isExistingInstall());
    ASSERT_TRUE(::CreateDirectoryW(folder.pathOf(L"vms").c_str(), nullptr));
    // The same path is set a second time, now that vms exists, and the answer turns from false to
    // true.
    model->setInstallPath(folder.path());
    EXPECT_TRUE(model->isExistingInstall());
    // The path is kept as it was given. No backslash is added, unlike the path found through the
    // shortcut.
    EXPECT_EQ(model->getInstallPath(), folder.path());
}

// A configured engine installing into `folder`, which holds its package.
std::wstring placePackage(HXDownloaderModel& engine, const testsupport::ScratchFolder& folder)
{
    engine.setInstallPath(folder.path());
    const std::wstring package = folder.pathOf(L"kqinst_" + engine.getVersion() + L".exe");
    EXPECT_TRUE(testsupport::writeFileBytes(package, "MZ"));
    return package;
}

// clear() both shuts the engine down and removes the package if it was marked. The mark outlasts
// the first call, so a package that turns up again is removed by the next one.
TEST_F(ModelTest, ClearDeletesAMarkedPackageOnEveryCallAndStopsOnce)
{
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    testsupport::ScratchFolder folder;
    const std::wstring package = placePackage(engine, folder);
    EXPECT_EQ(package, folder.pathOf(L"kqinst_9.0.0.1.exe"));
    engine.setDeletePackage(true);
    engine.clear();
    // After clear() returns, the quit flag is set and the configuration thread's handle is gone.
    EXPECT_TRUE(engine.isQuit());
    EXPECT_EQ(engine.getConfigThreadHandle(), nullptr);
    EXPECT_FALSE(utility::ufile::isExist(package));

    // The second call (the main window's destroy handler) deletes again.
    ASSERT_TRUE(testsupport::writeFileBytes(package, "MZ"));
    engine.clear();
    EXPECT_FALSE(utility::ufile::isExist(package));
    const std::vector<std::wstring> texts = log.texts();
    // The captured log covers both calls and whole lines are compared, so a count of 2 means one
    // deletion logged for each call.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), L"need delete file:" + package), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), L"delete file end"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), L"clear end"), 2);
}

// How many "downloader_exit" events with the reason "downloading" the
// collection service stored under the token.
int exitReports(const std::wstring& token)
{
    int count = 0;
    for (const rapidjson::Document& batch : enginetest::parseBatchBodies(enginetest::readBatches(token))) {
        // A body that is not an array holds no events to count, so it is passed over and the
        // caller keeps polling.
        if (!batch.IsArray()) {
            continue;
        }
        for (const rapidjson::Value& event : batch.GetArray()) {
            const auto key = event.FindMember("eventKey");
            const auto properties = event.FindMember("properties");
            // The order of these conditions matters. FindMember() returns MemberEnd() for a
            // missing member, and that iterator must not be dereferenced, so each presence test
            // stands before the access to its value.
            if (key == event.MemberEnd() || !key->value.IsString() ||
                std::string(key->value.GetString()) != "downloader_exit" || properties == event.MemberEnd() ||
                !properties->value.IsObject()) {
                continue;
            }
            // Exit events may lack a reason or have a different one; they are not counted.
            const auto reason = properties->value.FindMember("failure_reason");
            if (reason != properties->value.MemberEnd() && reason->value.IsString() &&
                std::string(reason->value.GetString()) == "downloading") {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(ModelTest, QuitWhileDownloadingUploadsTheLogAndReportsOnEveryClear)
{
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    engine.setQuitWhileDownloading(true);
    engine.clear();
    // Read directly after clear() with no waiting, so the log upload has to be complete when
    // clear() returns.
    EXPECT_EQ(enginetest::readUploads(token).size(), 1u);
    engine.clear();
    EXPECT_EQ(enginetest::readUploads(token).size(), 2u);
    // The reporter sends the events from its own thread.
    for (int i = 0; i < 100 && exitReports(token) < 2; ++i) {
        ::Sleep(100);
    }
    // The loop above gives up after 100 rounds of 100 ms, about 10 seconds, and this check then
    // fails with the number that did arrive.
    EXPECT_EQ(exitReports(token), 2);
}

// The counterpart of the marked case: without setDeletePackage(true) the package survives.
TEST_F(ModelTest, ClearKeepsAnUnmarkedPackage)
{
    HXDownloaderModel& engine = start(L"", L"vantor9", L"12");
    ASSERT_TRUE(finished());
    testsupport::ScratchFolder folder;
    const std::wstring package = placePackage(engine, folder);
    engine.clear();
    EXPECT_TRUE(utility::ufile::isExist(package));
    // Shows that clear() ran to its end, so the package was not kept merely because the call broke
    // off early.
    EXPECT_TRUE(logged(L"clear end"));
}

}  // namespace
