/*
 * Obtains the edition and the per-openid configuration and publishes them to the model.
 * _threadGetPlayerUrl() drives the pass: it takes the edition reply from a cache file or the
 * network, stores the result under configLock_ and, while no game is known, lets
 * _getPackageByOpenID() add games, package settings and one picture. Transfers try CHttpDownloader
 * first and KQCurlDownloader second, with a stop check in between. fetchLock_ guards the pointer
 * through which cancelFetch() reaches a running transfer; configLock_ is not held by this code
 * during a transfer.
 */
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/config/hx_downloader_model_json.h"
#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "downloader/engine/report/kq_reporter.h"
#include "utility/log/log.h"
#include "utility/files/mapped_file.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

namespace {

// The per-openid configuration exists only for real open ids, which have
// five digits or more; "123" is the maker's test account.
constexpr std::size_t kMinOpenIdChars = 5;
constexpr wchar_t kTestOpenId[] = L"123";

// A configuration is a few kilobytes; a larger cache file is no
// configuration, and copying it whole could exhaust a 32-bit process.
constexpr std::uint32_t kMaxConfigCacheBytes = 16 * 1024 * 1024;

bool readWholeFile(const std::wstring& path, std::string& content)
{
    utility::ufile::MappedFile file;
    if (!file.open(path) || file.size() > kMaxConfigCacheBytes) {
        return false;
    }
    const char* bytes = static_cast<const char*>(file.data());
    // The string must not be given a null pointer, so a mapping without data is replaced by an
    // empty literal.
    content.assign(bytes == nullptr ? "" : bytes, file.size());
    return true;
}

}  // namespace

bool HXDownloaderModel::stopRequested() const
{
    return quit_ || configThread_.isStopRequested();
}

// The stop test and the registration share one lock with cancelFetch(). Provided the stop is
// flagged before cancelFetch() is called, the stopping thread either finds the transfer here and
// cancels it, or the transfer never starts.
bool HXDownloaderModel::beginFetch(utility::CHttpDownloader* downloader)
{
    CriticalSectionLock lock(fetchLock_);
    if (stopRequested()) {
        return false;
    }
    activeFetch_ = downloader;
    return true;
}

// Once this returns, cancelFetch() can no longer reach the downloader, which in fetchPicture() is
// a local about to be destroyed.
void HXDownloaderModel::endFetch()
{
    CriticalSectionLock lock(fetchLock_);
    activeFetch_ = nullptr;
}

void HXDownloaderModel::cancelFetch()
{
    CriticalSectionLock lock(fetchLock_);
    if (activeFetch_ != nullptr) {
        // Cancelling with the lock held makes endFetch() wait, so the downloader cannot go away in
        // the middle of the call.
        activeFetch_->cancel();
    }
}

bool HXDownloaderModel::fetchToMemory(utility::CHttpDownloader& downloader, const std::wstring& url,
                                      std::string& reply, const wchar_t* winInetFailureLog)
{
    if (!beginFetch(&downloader)) {
        return false;
    }
    const bool fetched = downloader.download2mem(reply, url);
    endFetch();
    if (fetched) {
        return true;
    }
    // A transfer that failed half-way leaves part of the body behind; it
    // must not be read as a reply.
    reply.clear();
    if (winInetFailureLog != nullptr) {
        WRITE_LOG(L"%s", winInetFailureLog);
    }
    // A cancelled transfer also arrives here as a failure; without this test a stop would set off
    // the second attempt.
    if (stopRequested()) {
        return false;
    }
    return KQCurlDownloader::downloadMemory(reply, utility::ustring::wideToAnsi(url));
}

bool HXDownloaderModel::fetchPicture(const std::wstring& url, const std::wstring& path)
{
    utility::CHttpDownloader downloader;
    if (!beginFetch(&downloader)) {
        return false;
    }
    const bool fetched = downloader.download2file(url, path, nullptr, false);
    endFetch();
    if (fetched) {
        return true;
    }
    if (stopRequested() || !KQCurlDownloader::downloadFile(path, utility::ustring::wideToAnsi(url), {})) {
        return false;
    }
    // The second attempt counts only when it leaves a file larger than kMinPictureBytes; a file of
    // exactly that size is refused. The first attempt is taken at its word.
    std::uint64_t size = 0;
    return utility::ufile::getFileSize(path, size) && size > kMinPictureBytes;
}

void HXDownloaderModel::_threadGetPlayerUrl()
{
    WRITE_LOG(L"start get config");
    std::string reply;
    // Only a file is a configuration; a folder of that name is not there.
    if (utility::ufile::isFile(kConfigCacheFile)) {
        WRITE_LOG(L"read tarvelex from cache");
        if (!readWholeFile(kConfigCacheFile, reply)) {
            // Not read, or too large to be one: no configuration, as for an
            // unreadable reply, so the built-in URL serves.
            reply.clear();
            WRITE_LOG(L"tarvelex cannot be read");
        }
    } else {
        fetchToMemory(configDownloader_, ConfigImp::getInstance()->getConfigUrl(), reply, L"error 1");
    }
    if (stopRequested()) {
        return;
    }
    WRITE_LOG(L"get config end");

    // Parsing works on copies, so the lock is not held meanwhile. The copies start from the
    // present values because the reader leaves a value alone when its member is missing.
    EditionValues held5;
    EditionValues current;
    {
        CriticalSectionLock lock(configLock_);
        held5 = heldVoz5_;
        current = edition_;
    }
    // A failed read leaves both copies as they were, and the pass goes on: the games and the
    // package settings come from another reply.
    if (!engine::readEditionReply(reply, ConfigImp::getInstance()->productKind, held5, current)) {
        WRITE_LOG(L"error 2");
    }
    // From here on the spare address is empty only when the main one is empty too.
    if (current.urlSpare.empty()) {
        current.urlSpare = current.url;
    }
    bool noGameYet = false;
    {
        CriticalSectionLock lock(configLock_);
        heldVoz5_ = held5;
        edition_ = current;
        noGameYet = games_.empty();
    }
    KQReporter::instance().setEmulatorVersion(current.ver);
    WRITE_LOG(L"version:%s url:%s spareurl:%s", current.ver.c_str(), current.url.c_str(), current.urlSpare.c_str());

    // The lookup runs on a local list without configLock_, since it waits for the network. Other
    // code may fill games_ in the meantime, so the result is appended and does not replace what is
    // there.
    if (noGameYet) {
        GameInfoList games;
        _getPackageByOpenID(games);
        CriticalSectionLock lock(configLock_);
        games_.insert(games_.end(), games.begin(), games.end());
    }
}

// Works in two stages: the reply for the open id fills the games and the package settings, then
// the settings decide which picture to fetch. The second stage also runs when the first was
// skipped or brought nothing, using the settings the model already has.
void HXDownloaderModel::_getPackageByOpenID(GameInfoList& games)
{
    ConfigImp* config = ConfigImp::getInstance();
    // The test counts characters: "1234" is skipped, "12345" and "123" are looked up.
    if (openId_.size() >= kMinOpenIdChars || openId_ == kTestOpenId) {
        WRITE_LOG(L"start get openid : %s 's config", openId_.c_str());
        const std::wstring url = config->getOpenIdConfigUrl(openId_, getPackageName());
        WRITE_LOG(L"url %s", url.c_str());
        std::string reply;
        utility::CHttpDownloader downloader;
        fetchToMemory(downloader, url, reply, nullptr);
        if (stopRequested()) {
            return;
        }
        WRITE_LOG(L"get config sucess %s", utility::ustring::utf8ToWide(reply).c_str());
        // An empty reply is what remains when both attempts failed. The "cn" and "kq" regions use
        // one nested form; for the others the same text is read twice, once for the games and once
        // for the settings.
        if (!reply.empty()) {
            const std::wstring region = config->getRegion();
            if (region == L"cn" || region == L"kq") {
                _initAppInfoForCN(reply, games);
            } else {
                engine::parseAppList(reply, games);
                parsePackageConfig(reply);
            }
        }
    }
    WRITE_LOG(L"package is %s", getPackageName().c_str());

    // Taken after the reply was read, so that the picture addresses it has just brought are seen.
    const PackageConfig settings = getPackageConfig();
    const std::wstring appData = utility::ufile::getAppDataDir();
    if (appData.empty()) {
        // Without the user's folder the pictures would land beside the root.
        return;
    }
    // On a first install nothing has made the folder yet.
    if (!utility::ufile::makeDir(appData + L"\\kqdownloader")) {
        return;
    }
    const std::wstring folder = appData + L"\\kqdownloader\\";
    bool delivered = false;
    if (!settings.installBg.empty()) {
        const std::wstring background = folder + openId_ + L"_bg.jpg";
        // A picture left by an earlier run goes first, so that it is not mistaken for the new one.
        if (utility::ufile::isExist(background)) {
            utility::ufile::removeFile(background);
        }
        WRITE_LOG(L"start download bg %s", settings.installBg.c_str());
        if (fetchPicture(settings.installBg, background) && !stopRequested()) {
            postGameInfo(background, L"", L"");
            delivered = true;
        }
    }
    // The icon stands in when there is no background or its download failed. It is posted together
    // with the shortcut name, so both must be known.
    if (!delivered && !settings.desktopGamePng.empty() && !settings.shortcutName.empty()) {
        const std::wstring icon = folder + openId_ + L"_icon.png";
        if (fetchPicture(settings.desktopGamePng, icon) && !stopRequested()) {
            postGameInfo(L"", icon, settings.shortcutName);
        }
    }
}

// The lock covers the whole read because packageConfig_ and packageName_ are filled in place. With
// any outcome other than kRead the reader has returned before changing them or the list.
void HXDownloaderModel::_initAppInfoForCN(const std::string& json, GameInfoList& games)
{
    WRITE_LOG(L"calc json");
    CriticalSectionLock lock(configLock_);
    switch (engine::readRegionOpenIdReply(json, games, packageConfig_, packageName_)) {
    case engine::RegionReplyResult::kNotObject:
        WRITE_LOG(L"not object");
        return;
    case engine::RegionReplyResult::kNoData:
        WRITE_LOG(L"no data");
        return;
    case engine::RegionReplyResult::kDataNotObject:
        WRITE_LOG(L"data is not object");
        return;
    case engine::RegionReplyResult::kRead:
        break;
    }
    WRITE_LOG(L"ad suport %d", packageConfig_.ad ? 1 : 0);
    WRITE_LOG(L"bg: %s", packageConfig_.installBg.c_str());
    WRITE_LOG(L"icon: %s", packageConfig_.shortcutUrl.c_str());
}

void HXDownloaderModel::parsePackageConfig(const std::string& json)
{
    CriticalSectionLock lock(configLock_);
    // The qualifier selects the free function; inside the class the bare name would find this
    // method instead.
    engine::parsePackageConfig(json, packageConfig_);
}
