// The game road on the real main window: the engine (the process's one)
// started for an open id whose configuration at the stand-in names a game to
// fetch, the install reported finished, and the window's game worker
// downloading it from the stand-in, installing it with the stand-in console
// tool and starting the emulator (EmulatorStarter recorded) before the window
// hides and ends the loop. Page 2 is read back on the way.
#include "support/progress_main_window.h"

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/support/standin.h"
#include "tests/support/standin_tools.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class MainFrameGameRoad : public progresstest::ProgressWindowTest {
protected:
    test_support::EnvironmentRestorer serviceOverride{L"VANTOR_SERVICE_URL"};
};

TEST_F(MainFrameGameRoad, FinishedInstallFetchesTheListedGameOnPageTwoAndStartsTheEmulatorWithIt)
{
    ASSERT_FALSE(utility::ufile::isExist(HXDownloaderModel::kConfigCacheFile));
    serviceOverride.set(test_support::standinUrl(L"/t/" + test_support::standinToken()).c_str());
    ConfigImp::getInstance()->setRegion(L"cn");
    ConfigImp::getInstance()->productKind = kProductVantor9;
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.initFromName(L"vantor9_com.file.pkg_4242401_setup", nullptr);
    const HANDLE configThread = model.getConfigThreadHandle();
    ASSERT_NE(configThread, nullptr);
    ASSERT_EQ(::WaitForSingleObject(configThread, 60000), WAIT_OBJECT_0);
    const GameInfoList games = model.getGameList();
    ASSERT_EQ(games.size(), 1u);
    ASSERT_FALSE(games[0].downloadUrl.empty());
    model.setInstallPath(installPath);
    ASSERT_TRUE(test_support::placeStandinTools(installPath));

    openWindow();
    int shortcuts = 0;
    frame->gameInstaller().setShortcutCreator([&shortcuts] { ++shortcuts; });
    frame->gameInstaller().setEmulatorStarter(&starter);
    frame->showPage(HXDownloaderMainFrame::kPageInstall);

    // Everything the page shows on the way, sampled at each message.
    std::set<std::wstring> labels;
    std::set<std::wstring> sizes;
    frame->onInstallFinished(true);
    EXPECT_EQ(page(), HXDownloaderMainFrame::kPageGame);
    EXPECT_EQ(text(L"apkinstallprogresslabel"), L"正在下载游戏 ...");
    bool shotTaken = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            labels.insert(text(L"apkinstallprogresslabel"));
            sizes.insert(text(L"apkfilenamelabel"));
            if (!shotTaken && text(L"apkinstallprogresslabel") == L"正在安装游戏 ...") {
                shotTaken = true;
                shot(window, "page2_game_road_installing");
            }
            return outside.quits != 0;
        },
        120000));

    EXPECT_TRUE(labels.count(L"正在下载游戏 ...") != 0);
    EXPECT_TRUE(labels.count(L"正在安装游戏 ...") != 0);
    EXPECT_TRUE(labels.count(L"游戏下载失败") == 0);
    // The last report of the download is shown at once: the whole size.
    EXPECT_TRUE(sizes.count(L"1M<c b8b8ba> / 1M</c>") != 0);
    EXPECT_EQ(shortcuts, 1);
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0], L"elevated " + installPath + L"hxplayer.exe package=" + games[0].packageName);
    const std::vector<std::wstring> commands = test_support::consoleToolCommands(installPath);
    ASSERT_FALSE(commands.empty());
    EXPECT_NE(commands.back().find(L"installapk --index 0 --filename \""), std::wstring::npos);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(frame->isInstallPhaseEnded());
}

}  // namespace
