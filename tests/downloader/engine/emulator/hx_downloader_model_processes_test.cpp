// The engine's main-program check, emulator start, game shortcut, ad report
// and language bundle, as the main window calls them.

#include "downloader/engine/emulator/emulator_start.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/downloader/engine/support/recording_emulator_starter.h"
#include "tests/downloader/engine/support/started_model_fixture.h"
#include "tests/utility/support/language_bundle_fixture.h"
#include "tests/utility/support/message_pump.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using ModelProcessesTest = testsupport::StartedModelTest;

// What the main-program checks answer, as the page would get it.
struct CheckAnswers {
    // Both callbacks capture this object, so it has to stay alive, at the same address, for as
    // long as the test pumps messages.
    explicit CheckAnswers(HXDownloaderModel& engine)
    {
        engine.noNetworkCallback = [this] { ++noNetwork; };
        engine.mainExeCheckedCallback = [this](bool running) { checked.push_back(running); };
    }
    int noNetwork = 0;
    std::vector<bool> checked;
};

TEST_F(ModelProcessesTest, CheckWithoutNetworkReportsOnlyThat)
{
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    CheckAnswers answers(engine);
    engine.setNetworkProbe([] { return false; });
    engine.checkMainExe();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&] { return answers.noNetwork > 0; }));
    // The wait above ends at the first answer. This extra pumping gives a second report, or a
    // wrong "checked" answer, time to arrive before the counts are read.
    testsupport::pumpMessagesFor(300);
    EXPECT_EQ(answers.noNetwork, 1);
    EXPECT_TRUE(answers.checked.empty());

    // With the network back, the next check reports that no emulator runs.
    engine.setNetworkProbe([] { return true; });
    engine.checkMainExe();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&] { return !answers.checked.empty(); }));
    // One entry, false, shows that the earlier offline check added nothing to the list even after
    // the network came back.
    EXPECT_EQ(answers.checked, std::vector<bool>{false});
    EXPECT_EQ(answers.noNetwork, 1);
}

TEST_F(ModelProcessesTest, TheAnswerOfACheckThatALaterOneReplacedIsDropped)
{
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    CheckAnswers answers(engine);
    // The first check's network test answers "offline" only once the second
    // check has started; every later test answers "online".
    utility::ScopedHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Atomic because the first probe call blocks while this thread goes on pumping messages and
    // starts the second check, so the two run on different threads.
    std::atomic<int> probes{0};
    std::atomic<bool> offlineAnswered{false};
    // The lambda takes the raw handle by value, and ownership stays with the scoped handle in this
    // test.
    const HANDLE releaseEvent = release.get();
    engine.setNetworkProbe([&probes, &offlineAnswered, releaseEvent] {
        // The old value decides: the first call sees 0 and goes on to wait for the event, the
        // second sees 1 and answers online at once.
        if (probes++ > 0) {
            return true;
        }
        ::WaitForSingleObject(releaseEvent, 10000);
        offlineAnswered = true;
        return false;
    });
    engine.checkMainExe();
    // The second check may start only when the first is inside its probe. Otherwise the second
    // could take call number 0 and become the one that waits.
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&] { return probes.load() > 0; }));
    engine.checkMainExe();
    ::SetEvent(releaseEvent);

    // Waiting for offlineAnswered as well makes sure the outdated answer has really been produced.
    // The pumping that follows would then deliver it if it had not been dropped.
    ASSERT_TRUE(testsupport::pumpMessagesUntil([&] { return !answers.checked.empty() && offlineAnswered; }));
    testsupport::pumpMessagesFor(300);
    EXPECT_EQ(answers.checked, std::vector<bool>{false});
    EXPECT_EQ(answers.noNetwork, 0);
}

TEST_F(ModelProcessesTest, EmulatorStartFallsBackAndSignalsTheReporter)
{
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    engine.setInstallPath(L"D:\\Vantor");
    testsupport::RecordingEmulatorStarter starter;
    // A result of -1 makes the start by token count as failed, so the engine has to try the
    // elevated start with the same program and arguments.
    starter.tokenResult = -1;
    engine.setEmulatorStarter(&starter);
    engine.runPlayer(L"package=com.x");
    EXPECT_EQ(starter.calls, (std::vector<std::wstring>{L"token D:\\Vantor\\hxplayer.exe package=com.x",
                                                        L"elevated D:\\Vantor\\hxplayer.exe package=com.x"}));
    // The list is cleared so that the single call expected below proves that a token result of 0
    // leads to no elevated start.
    starter.calls.clear();
    starter.tokenResult = 0;
    engine.runPlayerWithGame();
    // An assertion that stops the test, because the next check indexes the first call.
    ASSERT_EQ(starter.calls.size(), 1u);
    // Started from the name "vantor9_com.file.pkg_<id>_setup": a package, no game id.
    EXPECT_EQ(starter.calls[0], L"token D:\\Vantor\\hxplayer.exe downloadpackage=" + engine.getPackageName() +
                                    L"|package=" + engine.getPackageName());
}

TEST_F(ModelProcessesTest, NoShortcutWithoutIconAndNoAdReportWithoutClickId)
{
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    testsupport::ScratchFolder folder;
    engine.setInstallPath(folder.path());
    engine.createApkShortCut();
    EXPECT_FALSE(utility::ufile::isExist(folder.path() + L"\\data\\data.ini"));
    EXPECT_EQ(engine.reportBaiduActivity(5), 0);
}

TEST_F(ModelProcessesTest, LanguageTableFromTheBundle)
{
    HXDownloaderModel& engine = start(L"");
    ASSERT_TRUE(finished());
    EXPECT_TRUE(engine.loadLanguage(testing_support::languageBundleDocument()));
    EXPECT_EQ(engine.getLanguageTable(), testing_support::languageBundleExpectedTable());
    // The document breaks off inside an element. The load must fail and leave the table of the
    // earlier successful load as it was.
    EXPECT_FALSE(engine.loadLanguage(L"<StringBundle><String id=\"x\">cut"));
    EXPECT_EQ(engine.getLanguageTable(), testing_support::languageBundleExpectedTable());
}

}  // namespace
