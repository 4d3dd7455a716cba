// The install road of the engine under Wine: the stand-in product installer
// run silently from the package path, the emulator's data written from the
// stand-in's configuration, and the installer's messages deciding the outcome.

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/install/install_outcome.h"
#include "downloader/engine/install/installer_run.h"
#include "tests/downloader/engine/support/started_model_fixture.h"
#include "tests/support/standin.h"
#include "tests/utility/support/message_pump.h"
#include "tests/utility/support/ansi_foreign_name.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"
#include "utility/system/window_ipc.h"

#include "downloader/engine/emulator/emulator_start.h"
#include "image/core/pix_image.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kInstallWaitMs = 60000;

// Plays the main window's part on the installer's messages.
class InstallerMessages : public utility::IWindowIPCHandle {
public:
    explicit InstallerMessages(HXDownloaderModel& model) : model_(model) {}
    void onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == utility::kIpcInstallFailed) {
            errors.push_back(static_cast<int>(wParam));
            model_.setState(kModelInstallReportedError);
            model_.setDeletePackage(true);
        } else if (message == utility::kIpcInstallSucceeded) {
            ++successes;
            model_.onInstallSuccess();
        }
    }
    std::vector<int> errors;
    int successes = 0;

private:
    HXDownloaderModel& model_;
};

// Ends the installer copies this test started from its package (the hang
// mode never exits by itself).
void endInstallersAt(const std::wstring& package)
{
    const utility::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (_wcsicmp(getProcessImagePath(entry.th32ProcessID).c_str(), package.c_str()) == 0) {
            const utility::ScopedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
            ::TerminateProcess(process.get(), 1);
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
}

class ModelInstallTest : public testsupport::StartedModelTest {
protected:
    void TearDown() override
    {
        if (!package.empty()) {
            endInstallersAt(package);
        }
        ::SetEnvironmentVariableW(L"VANTOR_INSTALLER_FAULT", nullptr);
        StartedModelTest::TearDown();
    }

    // An engine with the stand-in's configuration, installing into a scratch
    // folder from the signed stand-in package placed at its package path.
    HXDownloaderModel& ready(const wchar_t* fault)
    {
        ::SetEnvironmentVariableW(L"VANTOR_INSTALLER_FAULT", fault);
        HXDownloaderModel& engine = start(L"");
        EXPECT_TRUE(finished());
        engine.setInstallPath(install);
        package = engine.getPackagePath();
        // The download made the folder.
        EXPECT_TRUE(utility::ufile::makeDir(install));
        EXPECT_TRUE(::CopyFileW((test_support::standinRoot() + L"\\download\\release\\kqinst9.0.exe").c_str(),
                                package.c_str(), FALSE));
        engine.installFinishedCallback = [this](bool value) { finishedWith.push_back(value); };
        engine.installFailedCallback = [this](int code) { failedWith.push_back(code); };
        receiver = std::make_unique<InstallerMessages>(engine);
        EXPECT_TRUE(ipc.create(utility::kInstallerIpcName, receiver.get()));
        return engine;
    }

    bool outcome()
    {
        return testsupport::pumpMessagesUntil([this] { return !finishedWith.empty() || !failedWith.empty(); },
                                              kInstallWaitMs);
    }

    testsupport::ScratchFolder scratch;
    std::wstring install = scratch.pathOf(L"Vantor Install\\");
    std::wstring package;
    std::vector<bool> finishedWith;
    std::vector<int> failedWith;
    std::unique_ptr<InstallerMessages> receiver;
    utility::WindowIPC ipc;
};

TEST_F(ModelInstallTest, InstallWritesTheEmulatorDataBeforeReportingSuccess)
{
    HXDownloaderModel& engine = ready(L"none");
    engine.startInstallPlayer();
    EXPECT_EQ(engine.getState(), kModelInstalling);
    ASSERT_TRUE(outcome());
    EXPECT_EQ(finishedWith, std::vector<bool>{true});
    EXPECT_TRUE(failedWith.empty());
    EXPECT_EQ(engine.getState(), kModelInstallComplete);
    EXPECT_EQ(receiver->successes, 1);

    // The installer got the path without its trailing backslash swallowing the quote.
    EXPECT_TRUE(utility::ufile::isExist(install + L"hxplayer.exe"));
    const std::wstring data = install + L"data\\";
    std::uint64_t size = 0;
    EXPECT_TRUE(utility::ufile::getFileSize(data + L"launch_1920.jpg", size) && size > 5120);
    EXPECT_TRUE(utility::ufile::getFileSize(data + L"launch_1080.jpg", size) && size > 5120);
    EXPECT_TRUE(utility::ufile::getFileSize(data + L"wallpaper.jpg", size) && size > 5120);
    const PackageConfig config = engine.getPackageConfig();
    wchar_t adshow[16] = {};
    ::GetPrivateProfileStringW(L"setting", L"adshow", L"", adshow, 16, (data + L"data.ini").c_str());
    EXPECT_EQ(std::wstring(adshow), config.ad ? L"" : L"0");
    char title[256] = {};
    ::GetPrivateProfileStringA("setting", "title", "", title, 256,
                               utility::ustring::wideToAnsi(data + L"data.ini").c_str());
    EXPECT_EQ(std::string(title), utility::ustring::ansiToUtf8(utility::ustring::wideToAnsi(config.title)));
    EXPECT_FALSE(config.title.empty());
    // The game icon came as a PNG and is now an icon file the image library reads.
    ASSERT_FALSE(config.shortcutName.empty());
    PixImage icon;
    ASSERT_TRUE(icon.DecodeFromFile((data + config.shortcutName + L".ico").c_str(), 5)) << icon.LastError();
    EXPECT_EQ(icon.Width(), 48);
    EXPECT_EQ(icon.Height(), 48);
    EXPECT_EQ(testsupport::readFileBytes(utility::ufile::getAppDataDir() + L"\\kqdownloader\\cachepath.data"),
              utility::ustring::wideToAnsi(package));
}

struct DataNotWrittenRow {
    const char* name;
    std::wstring installFolder;  // below the scratch folder
    bool fileAsDataFolder;       // a file named "data" stands in the install folder
};

TEST_F(ModelInstallTest, EmulatorDataThatCannotBeWrittenFailsTheInstall)
{
    const std::wstring foreign = testsupport::nameTheAnsiCodePageLacks();
    ASSERT_FALSE(foreign.empty());
    const DataNotWrittenRow rows[] = {
        {"a folder the ANSI code page cannot name", foreign + L"\\Vantor\\", false},
        {"a file where the data folder should be", L"Vantor\\", true},
    };
    for (const DataNotWrittenRow& row : rows) {
        SCOPED_TRACE(row.name);
        finishedWith.clear();
        failedWith.clear();
        install = scratch.pathOf(row.installFolder);
        if (row.fileAsDataFolder) {
            ASSERT_TRUE(utility::ufile::makeDir(install));
            ASSERT_TRUE(testsupport::writeFileBytes(install + L"data", "a file, not a folder"));
        }
        HXDownloaderModel& engine = ready(L"none");
        engine.startInstallPlayer();
        ASSERT_TRUE(outcome());
        // The installer ran and ended well; the emulator's settings did not reach it.
        EXPECT_TRUE(utility::ufile::isExist(install + L"hxplayer.exe"));
        EXPECT_TRUE(finishedWith.empty());
        EXPECT_EQ(failedWith, std::vector<int>{engine::kEmulatorDataNotWritten});
        EXPECT_FALSE(utility::ufile::isFile(install + L"data\\data.ini"));
        EXPECT_NE(engine.getState(), kModelInstallComplete);
        endInstallersAt(package);
        model.reset();
    }
}

TEST_F(ModelInstallTest, InstallerErrorMessageIsAFailureWhateverItsExit)
{
    HXDownloaderModel& engine = ready(L"error");
    engine.startInstallPlayer();
    ASSERT_TRUE(outcome());
    EXPECT_EQ(receiver->errors, std::vector<int>{1603});
    EXPECT_TRUE(finishedWith.empty());
    EXPECT_EQ(failedWith, std::vector<int>{engine::kInstallerReportedError});
    EXPECT_EQ(engine.getState(), kModelInstallReportedError);
    EXPECT_TRUE(engine.isDeletePackage());
}

// The package is checked again under the hold that lasts until it runs: one
// whose bytes were changed after the download's check is never run.
TEST_F(ModelInstallTest, PackageChangedAfterItsCheckIsNotRun)
{
    HXDownloaderModel& engine = ready(L"");
    ASSERT_TRUE(::CopyFileW((test_support::standinRoot() + L"\\download\\tampered\\kqinst9.0.exe").c_str(),
                            package.c_str(), FALSE));
    engine.startInstallPlayer();
    ASSERT_TRUE(outcome());
    EXPECT_TRUE(finishedWith.empty());
    EXPECT_EQ(failedWith, std::vector<int>{engine::kInstallerNotCreated});
    EXPECT_TRUE(receiver->errors.empty());
    EXPECT_TRUE(engine.isDeletePackage());
}

TEST_F(ModelInstallTest, HangingInstallerEndsTheWaitAndALaterSuccessFinishes)
{
    HXDownloaderModel& engine = ready(L"hang");
    engine.setInstallerWaitMs(1500);
    engine.startInstallPlayer();
    ASSERT_TRUE(outcome());
    EXPECT_EQ(failedWith, std::vector<int>{engine::kInstallerTimedOut});
    EXPECT_TRUE(engine.isInstallTimedOut());
    // The data is written all the same.
    EXPECT_TRUE(utility::ufile::isExist(install + L"data\\data.ini"));
    // The success message that comes late still finishes the install.
    engine.onInstallSuccess();
    EXPECT_EQ(finishedWith, std::vector<bool>{true});
}

TEST_F(ModelInstallTest, QuitDuringTheInstallEndsTheInstallThreadByItself)
{
    HXDownloaderModel& engine = ready(L"hang");
    engine.startInstallPlayer();
    ASSERT_TRUE(testsupport::pumpMessagesUntil([this] { return logged(L"install player wait"); }, kInstallWaitMs));
    HANDLE copy = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), engine.getInstallThreadHandle(), ::GetCurrentProcess(),
                                  &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    const utility::ScopedHandle thread(copy);

    engine.stop();
    // A thread ended forcibly after the grace time would carry exit code -1.
    DWORD exitCode = STILL_ACTIVE;
    ASSERT_TRUE(::GetExitCodeThread(thread.get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(logged(L"install player wait stopped"));
    // Nothing is delivered, and the package the installer still runs from stays.
    testsupport::pumpMessagesFor(200);
    EXPECT_TRUE(finishedWith.empty());
    EXPECT_TRUE(failedWith.empty());
    EXPECT_FALSE(engine.isDeletePackage());
    EXPECT_FALSE(utility::ufile::isExist(install + L"data\\data.ini"));
}

}  // namespace
