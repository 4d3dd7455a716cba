/*
 * Carries the installer engine from start-up to shutdown. The program's own file name and the
 * command line become identifiers, an install path and perhaps an extra game; then the reporter
 * starts, and last the configuration thread. Edition, package name, package configuration and
 * games are shared with that thread and go through configLock_, while openId_, gameId_ and
 * deviceId_ have no lock and are filled in before it starts. Shutdown asks the three worker
 * threads to stop, cuts a running fetch short, waits for each thread and then drops the queued UI
 * units.
 */
#include "downloader/engine/model/hx_downloader_model.h"

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/config/hx_downloader_model_browser_url.h"
#include "downloader/engine/model/hx_downloader_model_install_path.h"
#include "downloader/engine/model/hx_downloader_model_launch.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/report/log_upload.h"
#include "downloader/engine/config/service_hosts.h"
#include "utility/log/log.h"
#include "utility/system/named_mutex.h"
#include "utility/disk/shortcut_target.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"
#include "utility/system/window_ipc.h"

namespace {

// The one engine of the process, made during static initialisation.
HXDownloaderModel g_model;

// Characters of the module path buffer.
constexpr DWORD kModulePathChars = 260;

// The browser download falls back to the Vantor 9 package whatever the
// edition: it is the one package every region's site offers.
std::wstring builtInBrowserPackageUrl()
{
    return engine::serviceUrl(engine::ServiceHost::Download, L"/download/release/kqinst9.0.exe");
}

}  // namespace

HXDownloaderModel::HXDownloaderModel() = default;

HXDownloaderModel::~HXDownloaderModel()
{
    // clear() has normally stopped the threads. When it has not, a fetch in
    // progress is cut short so that the configuration thread returns by
    // itself before its members go, rather than being ended forcibly.
    configThread_.requestStop();
    cancelFetch();
}

HXDownloaderModel& HXDownloaderModel::instance()
{
    return g_model;
}

void HXDownloaderModel::init(const wchar_t* commandLine)
{
    wchar_t modulePath[kModulePathChars] = {};
    ::GetModuleFileNameW(nullptr, modulePath, kModulePathChars);
    // The name is taken without its extension, so that ".exe" does not end up in the last piece
    // that parseOwnName() splits off.
    const std::wstring ownName = utility::ufile::getFileName(modulePath, false);
    WRITE_LOG(L"HXDownloaderModel::exe filename= %s", ownName.c_str());
    initFromName(ownName, commandLine);
}

void HXDownloaderModel::initFromName(const std::wstring& ownName, const wchar_t* commandLine)
{
    // The steps below depend on their order: the product kind comes before the install path, the
    // identifiers before the reporter, and the configuration thread last.
    ConfigImp* config = ConfigImp::getInstance();
    const engine::OwnNameFields fields = engine::parseOwnName(ownName);
    if (!fields.type.empty()) {
        WRITE_LOG(L"type: %s, package:%s, openID:%s gameID %s", fields.type.c_str(), fields.rawPackage.c_str(),
                  fields.rawOpenId.c_str(), fields.rawGameId.c_str());
    }
    openId_ = fields.openId;
    gameId_ = fields.gameId;
    {
        // The configuration thread is not running yet, but packageName_ belongs to configLock_, so
        // the rule is kept here too.
        CriticalSectionLock lock(configLock_);
        packageName_ = fields.package;
    }
    // An unknown or missing type leaves the product kind in the configuration as it was. A known
    // one has to be stored before _calcInstallPath() asks the configuration for the registry key,
    // shortcut name and sub-folder.
    if (fields.productKind) {
        config->productKind = static_cast<ProductKind>(*fields.productKind);
    }
    WRITE_LOG(L"openid is %s, package is %s", openId_.c_str(), fields.package.c_str());

    _calcInstallPath();

    const engine::CommandLineFields extra = engine::parseCommandLine(commandLine);
    // The URL alone decides whether a game is added: a command line with only a name and a package
    // is logged further down but adds nothing to games_.
    if (!extra.apkUrl.empty()) {
        GameInfo game;
        game.downloadUrl = extra.apkUrl;
        game.gameName = extra.name;
        game.packageName = extra.package;
        game.fromAppStore = false;
        game.xapk = false;
        CriticalSectionLock lock(configLock_);
        games_.push_back(game);
    }
    if (extra.anyPair) {
        WRITE_LOG(L"cmdline is %s, %s, %s", extra.name.c_str(), extra.package.c_str(), extra.apkUrl.c_str());
    }

    deviceId_ = config->getPCIDNew();
    KQReporter::instance().start(openId_, deviceId_);

    // From here on the configuration thread runs beside the UI thread, so whatever it reads
    // without a lock must be in place by now.
    startGetPlayerUrl();
}

void HXDownloaderModel::_calcInstallPath()
{
    const ConfigImp* config = ConfigImp::getInstance();
    engine::InstallPathInputs inputs;
    inputs.registryKey = config->getRegistryKey();
    inputs.desktopFolder = engine::desktopDirectory();
    inputs.shortcutName = config->getShortcutName();
    inputs.installSubFolder = config->getInstallSubFolder();
    // A failed resolve gives an empty string whatever was left in target, because
    // chooseInstallPath() takes a non-empty result as a path worth testing.
    inputs.resolveShortcut = [](const std::wstring& link) {
        std::wstring target;
        return utility::usystem::resolveShortcutFromFile(link, target) == 0 ? target : std::wstring();
    };

    engine::InstallPathChoice choice;
    // The current path goes in as a candidate: it is kept if the player is found there, otherwise
    // the search goes on to the shortcut and the best drive.
    choice.installPath = installPath_;
    engine::chooseInstallPath(choice, inputs);
    installPath_ = choice.installPath;
    foundPlayerPath_ = choice.foundPlayerPath;
    defaultInstallPath_ = choice.defaultInstallPath;
    existingInstall_ = choice.existingInstall;
    defaultDriveSsd_ = choice.ssd;
}

bool HXDownloaderModel::popupExistPwnd()
{
    utility::ScopedHandle mutex = utility::usystem::createNamedMutex(utility::kInstallerIpcName, false, true);
    if (mutex.get() != nullptr) {
        // The handle moves into a member so that the mutex outlives this call. Left in the local
        // variable it would be closed on return, and the next copy started would believe it is the
        // first.
        singleInstanceMutex_ = std::move(mutex);
        WRITE_LOG(L"CCmdLine::popupExistPwnd not exist");
        return false;
    }
    // Also when the mutex could not be made for another reason: two copies
    // must never install at once.
    utility::WindowIPC runningInstance;
    runningInstance.openClass(utility::kInstallerIpcName);
    runningInstance.post(utility::kIpcSecondInstance, 0, 0);
    WRITE_LOG(L"HXDownloaderModel::popupExistPwnd exist");
    return true;
}

void HXDownloaderModel::switchTo32Player()
{
    // An empty path makes _calcInstallPath() read the registry again; with the old path left in
    // place, the earlier edition's folder would be kept if its player is still there.
    installPath_.clear();
    _calcInstallPath();
    std::wstring version;
    {
        CriticalSectionLock lock(configLock_);
        edition_ = heldVoz5_;
        // The version is copied out so that the reporter is called after configLock_ has been
        // released.
        version = edition_.ver;
    }
    KQReporter::instance().setEmulatorVersion(version);
}

void HXDownloaderModel::startGetPlayerUrl()
{
    // A refused start is only logged: the thread already held keeps its work and no second fetch
    // begins.
    if (!configThread_.start(makeMemberFuncRunable(this, &HXDownloaderModel::_threadGetPlayerUrl))) {
        WRITE_LOG(L"configuration thread already held");
    }
}

HANDLE HXDownloaderModel::getConfigThreadHandle() const
{
    return configThread_.getHandle();
}

void HXDownloaderModel::stop()
{
    // The exchange lets only the first caller through; later calls return at once. Raising the
    // flag before anything else also makes units already posted through postOwned() skip their
    // callbacks.
    if (quit_.exchange(true)) {
        return;
    }
    downloadStartTimer_.stop();
    singleInstanceMutex_.reset();
    // Every thread is asked first, so that they all wind down together; a
    // fetch in progress is cut short and the long waits end at once, so that
    // each thread ends by itself rather than being terminated.
    configThread_.requestStop();
    installThread_.requestStop();
    downloadThread_.requestStop();
    cancelFetch();
    // Each wait has its own limit of 1000 ms, so three threads that ignore the request hold
    // shutdown up for about 3 seconds in all. Asking them together beforehand normally makes it
    // much shorter.
    configThread_.stop(kThreadStopTimeoutMs);
    installThread_.stop(kThreadStopTimeoutMs);
    downloadThread_.stop(kThreadStopTimeoutMs);
    // This comes after the threads have been stopped, so that units they posted while winding down
    // are dropped as well.
    taskOwner_.cancelAll();
}

void HXDownloaderModel::clear()
{
    // The threads must have stopped before the package is removed, since the download writes that
    // file and the install uses it.
    stop();
    if (deletePackage_) {
        const std::wstring package = getPackagePath();
        WRITE_LOG(L"need delete file:%s", package.c_str());
        if (utility::ufile::isExist(package)) {
            WRITE_LOG(L"delete file");
            utility::ufile::removeFile(package);
            WRITE_LOG(L"delete file end");
        }
    }
    WRITE_LOG(L"clear end");
    if (quitWhileDownloading_) {
        engine::reportExit(L"downloading");
    }
}

std::wstring HXDownloaderModel::getOpenId() const
{
    return openId_;
}

std::wstring HXDownloaderModel::getInstallPath() const
{
    return installPath_;
}

std::wstring HXDownloaderModel::getVersion() const
{
    // The returned copy is built before the lock is released at the end of the scope, so the
    // caller never sees a half-written string. The other locked getters rely on the same order.
    CriticalSectionLock lock(configLock_);
    return edition_.ver;
}

std::wstring HXDownloaderModel::getVersionShow() const
{
    CriticalSectionLock lock(configLock_);
    return edition_.verShow;
}

std::wstring HXDownloaderModel::getShortcutPlayerPath() const
{
    return foundPlayerPath_;
}

std::wstring HXDownloaderModel::getPackageName() const
{
    CriticalSectionLock lock(configLock_);
    return packageName_;
}

std::wstring HXDownloaderModel::getGameId() const
{
    return gameId_;
}

std::wstring HXDownloaderModel::getDeviceId() const
{
    return deviceId_;
}

std::wstring HXDownloaderModel::getDefaultInstallPath() const
{
    return defaultInstallPath_;
}

bool HXDownloaderModel::isDefaultDriveSsd() const
{
    return defaultDriveSsd_;
}

bool HXDownloaderModel::isExistingInstall() const
{
    return existingInstall_;
}

void HXDownloaderModel::setInstallPath(const std::wstring& path)
{
    installPath_ = path;
    // The flag is worked out anew for each path: "D:\\Play" counts as an existing install if
    // "D:\\Play\\vms\\" is there. foundPlayerPath_ and defaultInstallPath_ keep the values from
    // the last search.
    existingInstall_ = utility::ufile::isExist(path + L"\\vms\\");
}

EditionValues HXDownloaderModel::getEdition() const
{
    CriticalSectionLock lock(configLock_);
    return edition_;
}

EditionValues HXDownloaderModel::getHeldVoz5() const
{
    CriticalSectionLock lock(configLock_);
    return heldVoz5_;
}

PackageConfig HXDownloaderModel::getPackageConfig() const
{
    CriticalSectionLock lock(configLock_);
    return packageConfig_;
}

GameInfoList HXDownloaderModel::getGameList() const
{
    CriticalSectionLock lock(configLock_);
    return games_;
}

std::wstring HXDownloaderModel::getBrowserDownloadUrl() const
{
    // One copy serves both URLs, so they come from the same edition even if the configuration
    // thread replaces edition_ meanwhile.
    const EditionValues edition = getEdition();
    return engine::browserDownloadUrl(edition.url, edition.urlSpare, builtInBrowserPackageUrl(), openId_);
}
