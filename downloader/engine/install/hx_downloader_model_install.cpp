/*
 * Runs the downloaded installer on a worker thread and turns its outcome into state changes and
 * callbacks. startInstallPlayer starts _threadInstallPlayer, which checks and holds the package,
 * runs it, saves the emulator's settings and posts the result to onInstallResultTask. That task
 * weighs the result against state_, which onInstallSuccess may have changed in the meantime. The
 * settings are saved before the result is posted, so the finished callback from that task finds
 * data.ini written. The language table is separate and guarded by configLock_.
 */
#include "downloader/engine/model/hx_downloader_model.h"

#include "downloader/engine/report/ad_conversion.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/install/emulator_data_files.h"
#include "downloader/engine/install/emulator_pictures.h"
#include "downloader/engine/install/install_outcome.h"
#include "downloader/engine/install/installer_run.h"
#include "downloader/engine/install/package_hold.h"
#include "downloader/engine/download/package_signature.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/install/language_bundle.h"
#include "downloader/engine/report/log_upload.h"
#include "downloader/engine/emulator/player_processes.h"
#include "utility/log/log.h"
#include "utility/scoped_resource.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <vector>

namespace {

// The maker's news pop-up at log-on, which an ad-free install switches off.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kNewsValue[] = L"KQNews";

// Opens the current user's key with KEY_SET_VALUE only, the right that deleting a value needs. A
// missing key or value is not treated as an error.
void removeNewsAtLogon()
{
    utility::ScopedRegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key.get(), kNewsValue);
    }
}

// Builds only the entries that the configuration calls for; a setting left out gets no entry. With
// ad false, root 0, runAppStore true and nothing else set, the result is adshow=0 and useroot=0.
std::vector<engine::IniEntry> dataIniEntries(const PackageConfig& config)
{
    std::vector<engine::IniEntry> entries;
    if (!config.ad) {
        entries.push_back(engine::IniEntry::wideValue(L"adshow", L"0"));
    }
    if (config.cleanModel) {
        entries.push_back(engine::IniEntry::wideValue(L"cleanmodel", L"1"));
    }
    if (config.root == 0) {
        entries.push_back(engine::IniEntry::wideValue(L"useroot", L"0"));
    }
    if (!config.runAppStore) {
        entries.push_back(engine::IniEntry::wideValue(L"runappstore", L"0"));
    }
    if (!config.title.empty()) {
        entries.push_back(engine::IniEntry::narrowValue(L"title", config.title));
    }
    if (!config.heapSize.empty()) {
        entries.push_back(engine::IniEntry::narrowValue(L"heapsize", config.heapSize));
    }
    if (!config.qqLink.empty()) {
        entries.push_back(engine::IniEntry::wideValue(L"qqlink", config.qqLink));
    }
    if (!config.runApp.empty()) {
        entries.push_back(engine::IniEntry::wideValue(L"runapp", config.runApp));
    }
    return entries;
}

}  // namespace

std::wstring HXDownloaderModel::getPackagePath() const
{
    // An empty result means that the configured path failed the confinement check;
    // isInstallPackageIsRight turns it into false.
    const std::wstring package = ConfigImp::getInstance()->getPackagePath(installPath_, getVersion());
    return utility::ufile::confinePathToFolder(package, installPath_, L"package") ? package : std::wstring();
}

bool HXDownloaderModel::isInstallPackageIsRight()
{
    const std::wstring package = getPackagePath();
    return !package.empty() && engine::isInstallPackageRight(package);
}

void HXDownloaderModel::startInstallPlayer()
{
    // Set before the thread starts, so that a quick result is judged against this run's state and
    // not an earlier one.
    state_ = kModelInstalling;
    installStarted_ = true;
    if (!installThread_.start(makeMemberFuncRunable(this, &HXDownloaderModel::_threadInstallPlayer))) {
        WRITE_LOG(L"install thread still held");
    }
}

void HXDownloaderModel::_threadInstallPlayer()
{
    const std::wstring arguments = engine::buildInstallerArguments(openId_, installerLanguage_, installPath_);
    WRITE_LOG(L"install player param: %s", arguments.c_str());
    const std::wstring package = getPackagePath();
    killRunningPlayers();
    KQReporter::instance().addEvent(L"start_install");
    // A missing package is reported here without returning: taking the hold below fails for it,
    // and that branch does the rest. The second isExist there keeps one missing file from being
    // reported as package_unverified too.
    if (!utility::ufile::isExist(package)) {
        engine::reportInstallFail(L"no_path", true);
    }
    engine::writePackageHandover(engine::packageHandoverFile(), package);
    // Checked again under a hold that lasts until the process exists: the
    // package runs elevated, and a file swapped after an earlier check
    // would run unchecked.
    utility::ScopedFileHandle held = engine::holdCheckedPackage(package, verifyEmbeddedSigner);
    if (!held) {
        if (utility::ufile::isExist(package)) {
            engine::reportInstallFail(L"package_unverified", true);
        }
        setDeletePackageByExist();
        postInstallFailed(engine::kInstallerNotCreated);
        return;
    }
    // The lambda may capture held by reference because runInstaller calls it before returning.
    // Dropping the hold there, ahead of the wait, keeps the package from staying locked for the
    // whole installation.
    const int code = engine::runInstaller(package, arguments, installerWaitMs_, engine::reportInstallFail,
                                          installThread_.stopEvent(), [&held] { held.reset(); });
    // Quitting: nothing more is written or delivered.
    if (code == engine::kInstallerWaitStopped || installThread_.isStopRequested()) {
        return;
    }
    // A time-out is not yet a failure: the settings are saved all the same, and
    // onInstallResultTask still accepts a success message that has come by then.
    if (code == engine::kInstallerTimedOut) {
        installTimedOut_ = true;
    } else if (code != engine::kInstallerEnded) {
        setDeletePackageByExist();
        postInstallFailed(code);
        return;
    }
    WRITE_LOG(L"start save config");
    if (!saveEmulatorData()) {
        // The emulator would start without its settings: not a success.
        postInstallFailed(engine::kEmulatorDataNotWritten);
        return;
    }
    reportBaiduActivity(engine::kAdConversionInstalled);
    postOwned([this, code] { onInstallResultTask(code); });
}

void HXDownloaderModel::setDeletePackageByExist()
{
    // Only sets the flag; the file itself is not touched here.
    WRITE_LOG(L"delete package");
    deletePackage_ = true;
}

bool HXDownloaderModel::saveEmulatorData()
{
    const PackageConfig config = getPackageConfig();
    const std::wstring dataFolder = engine::dataFolderOf(installPath_);
    // The folder has to exist before the pictures and data.ini go into it.
    utility::ufile::makeDir(dataFolder);
    engine::downloadPictures(dataFolder, engine::startupPictures(config.launchH, config.launchV, config.wallpaper),
                             engine::fetchByWinInet, engine::fetchByCurl);
    const engine::GameIconPlan icon = engine::planGameIcon(dataFolder, config.shortcutName, config.shortcutUrl);
    // Pictures and icon are optional: their results are dropped, and only data.ini decides the
    // return value.
    engine::fetchGameIcon(icon, config.shortcutUrl, engine::fetchByWinInet);
    const bool written = engine::writeIniEntries(dataFolder + L"data.ini", dataIniEntries(config));
    // Does not depend on written, so the pop-up is switched off even when data.ini could not be
    // written.
    if (!config.ad || config.cleanModel) {
        removeNewsAtLogon();
    }
    return written;
}

void HXDownloaderModel::onInstallResultTask(int code)
{
    // state_ is read on delivery, not when the result was posted. Code -2 with state 3 therefore
    // finishes, while -2 with no message from the installer fails with -2.
    const engine::InstallResultDecision decision = engine::decideInstallResult(code, state_);
    if (!decision.finished) {
        if (installFailedCallback) {
            installFailedCallback(decision.failCode);
        }
        return;
    }
    state_ = kModelInstallComplete;
    if (installFinishedCallback) {
        installFinishedCallback(true);
    }
}

void HXDownloaderModel::onInstallSuccess()
{
    state_ = kModelInstallReportedSuccess;
    // Without a time-out the finished callback is left to onInstallResultTask. After one, that
    // task may already have announced a failure, so the late success is passed on from here.
    if (installTimedOut_ && installFinishedCallback) {
        installFinishedCallback(true);
    }
}

void HXDownloaderModel::reportInstallTimeout()
{
    WRITE_LOG(L"user close %d", static_cast<int>(state_));
    // In other states the run is not started or its outcome is known, so a time-out is not
    // reported.
    if (state_ == kModelInstalling) {
        engine::reportInstallFail(L"runerror_timeout", false);
    }
}

bool HXDownloaderModel::loadLanguage(const std::wstring& xml)
{
    // Parsing works on a copy outside the lock, so readers are not held up and a bundle that fails
    // leaves language_ as it was. Ids that the new bundle lacks keep their old text.
    engine::LanguageTable table = getLanguageTable();
    if (!engine::loadLanguageBundle(xml, table)) {
        return false;
    }
    CriticalSectionLock lock(configLock_);
    language_ = std::move(table);
    return true;
}

engine::LanguageTable HXDownloaderModel::getLanguageTable() const
{
    CriticalSectionLock lock(configLock_);
    return language_;
}
