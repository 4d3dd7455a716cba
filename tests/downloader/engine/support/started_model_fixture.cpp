#include "tests/downloader/engine/support/started_model_fixture.h"

#include "downloader/engine/config/config_imp.h"
#include "tests/support/standin.h"
#include "utility/net/http_downloader.h"
#include "utility/files/ufile.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr DWORD kThreadWaitMs = 60000;

}  // namespace

void StartedModelTest::SetUp()
{
    DispatcherTest::SetUp();
    ASSERT_TRUE(cacheLock.held());
    // A fatal failure in SetUp makes gtest skip the test body.
    ASSERT_FALSE(utility::ufile::isExist(HXDownloaderModel::kConfigCacheFile));
    token = test_support::standinToken();
    // Gives 100000 to 899999, six digits for any process id: 1234 becomes 101234.
    openId = std::to_wstring(100000 + ::GetCurrentProcessId() % 800000);
    pictureFolder = utility::ufile::getAppDataDir() + L"\\kqdownloader";
    ConfigImp::getInstance()->setRegion(L"cn");
    ConfigImp::getInstance()->productKind = kProductVantor9;
}

void StartedModelTest::TearDown()
{
    // Members are destroyed in reverse order, so without this reset gameInfos would be gone before
    // the model whose callback appends to it.
    model.reset();
    for (const wchar_t* suffix : {L"_bg.jpg", L"_icon.png"}) {
        ::DeleteFileW((pictureFolder + L"\\" + openId + suffix).c_str());
    }
}

HXDownloaderModel& StartedModelTest::start(const std::wstring& settings, const std::wstring& type,
                                           const std::wstring& id, const wchar_t* commandLine)
{
    return startAt(test_support::standinUrl(L"/t/" + token + settings), type, id, commandLine);
}

HXDownloaderModel& StartedModelTest::startAt(const std::wstring& origin, const std::wstring& type,
                                             const std::wstring& id, const wchar_t* commandLine)
{
    serviceOverride.set(origin.c_str());
    model = std::make_unique<HXDownloaderModel>();
    // Set before initFromName, so that no delivery can come ahead of the callback.
    model->gameInfoCallback = [this](std::wstring background, std::wstring icon, std::wstring name) {
        gameInfos.push_back(GameInfoDelivery{background, icon, name, ::GetCurrentThreadId()});
    };
    model->initFromName(type + L"_com.file.pkg_" + (id.empty() ? openId : id) + L"_setup", commandLine);
    return *model;
}

// Needs a started model. A missing thread handle and a wait that runs out after 60 seconds both
// give false. The wait blocks the calling thread without pumping messages.
bool StartedModelTest::finished()
{
    const HANDLE thread = model->getConfigThreadHandle();
    return thread != nullptr && ::WaitForSingleObject(thread, kThreadWaitMs) == WAIT_OBJECT_0;
}

bool StartedModelTest::logged(const std::wstring& text) const
{
    const std::vector<std::wstring> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Counts occurrences in the journal's text, not entries, so `part` should appear once per request.
int StartedModelTest::requestsFor(const std::string& part)
{
    utility::CHttpDownloader downloader;
    std::string journal;
    EXPECT_TRUE(downloader.download2mem(journal, test_support::standinUrl(L"/t/" + token + L"/requests")));
    int count = 0;
    for (std::size_t at = journal.find(part); at != std::string::npos; at = journal.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace testsupport
