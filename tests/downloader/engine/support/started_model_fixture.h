#pragma once

#include "downloader/engine/model/hx_downloader_model.h"
#include "tests/downloader/engine/support/config_cache_lock.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/utility/support/dispatcher_fixture.h"
#include "tests/utility/support/log_capture.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct GameInfoDelivery {
    std::wstring background;
    std::wstring icon;
    std::wstring name;
    DWORD thread;
};

// An engine started as the installer starts it, with its services at the
// stand-in under this test's token. The dispatcher runs on the test thread.
class StartedModelTest : public DispatcherTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh engine started from the file name "<type>_com.file.pkg_<id>_setup"
    // (id: this test's open id when empty), with the services answering under
    // the given settings segments (e.g. L"/set/config=malformed").
    HXDownloaderModel& start(const std::wstring& settings, const std::wstring& type = L"vantor9",
                             const std::wstring& id = L"", const wchar_t* commandLine = nullptr);

    // The same with the services at `origin`.
    HXDownloaderModel& startAt(const std::wstring& origin, const std::wstring& type, const std::wstring& id,
                               const wchar_t* commandLine = nullptr);

    // Waits for the configuration thread's body to return.
    bool finished();

    bool logged(const std::wstring& text) const;

    // How many requests of this test's token asked for a path holding `part`.
    int requestsFor(const std::string& part);

    ConfigCacheLock cacheLock;
    LogCapture log;
    test_support::EnvironmentRestorer serviceOverride{L"VANTOR_SERVICE_URL"};
    std::wstring token;
    // Five digits or more, so that the per-openid configuration is fetched;
    // one per test process.
    std::wstring openId;
    // Where the start-page pictures go.
    std::wstring pictureFolder;
    std::unique_ptr<HXDownloaderModel> model;
    std::vector<GameInfoDelivery> gameInfos;
};

}  // namespace testsupport
