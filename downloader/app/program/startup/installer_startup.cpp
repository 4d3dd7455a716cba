/*
 * Carries the program from process entry to exit code. runInstaller starts COM, Winsock, the log
 * and the engine, then sets up the UI framework, and only after that builds the application object
 * and runs the message loop. Skin, controls and display scale are process-wide CUIManager state,
 * so they have to be in place before entrance creates a window. Shutdown follows whether or not
 * the loop ran.
 */
#include "downloader/app/program/startup/installer_startup.h"

#include "downloader/app/main/hx_downloader_main_frame.h"
#include "downloader/app/program/application/hx_downloader_impl.h"
#include "downloader/app/program/startup/display_scale_setup.h"
#include "downloader/app/program/startup/installer_control_creator.h"
#include "downloader/app/theme/installer_theme_colors.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/report/kq_reporter.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"
#include "utility/log/log_and_dispatcher.h"
#include "utility/log/log_file_writer.h"
#include "utility/log/startup_steps.h"
#include "utility/system/display_catch_up.h"
#include "utility/system/display_scale.h"
#include "utility/system/system_library.h"

#include <objbase.h>
#include <winsock2.h>

#include <memory>

namespace installer {

std::wstring logFilePathUnder(const std::wstring& appDataFolder)
{
    // The folder constant brings a separator at both ends, so a folder that already ends in a
    // backslash would give a doubled one.
    return appDataFolder + kLogFolderName + kLogFileName;
}

std::wstring openInstallerLog()
{
    const std::wstring folder = utility::ufile::getAppDataDir() + kLogFolderName;
    if (!utility::ufile::isExist(folder)) {
        utility::ufile::makeDir(folder);
    }
    const std::wstring path = folder + kLogFileName;
    common::initLogAndDispatcher();
    common::openLogFile(path);
    return path;
}

bool wantsLooseSkinFolder(const wchar_t* commandLine)
{
    if (commandLine == nullptr) {
        return false;
    }
    // With '|' and quotes as separators, the switch is found even when quoted or joined to other
    // arguments: in "x.exe|--loose-skin" the first word ends at 5 and the second starts at 6.
    constexpr wchar_t kSeparators[] = L" \t|\"";
    const std::wstring text = commandLine;
    std::size_t start = text.find_first_not_of(kSeparators);
    while (start != std::wstring::npos) {
        const std::size_t end = text.find_first_of(kSeparators, start);
        // The whole word is compared, so "--loose-skin2" does not match. The last word has no end
        // position and is compared up to the end of the text.
        if (text.compare(start, end == std::wstring::npos ? std::wstring::npos : end - start, kLooseSkinSwitch) == 0) {
            return true;
        }
        start = end == std::wstring::npos ? end : text.find_first_not_of(kSeparators, end);
    }
    return false;
}

void initSkinFramework(HINSTANCE instance, bool looseSkinFolder)
{
    using SkinUI::CUIManager;
    applyInstallerThemeColors();
    CUIManager::SetModuleInstance(instance);
    CUIManager::SelectLanguage(kLanguage, kLanguage);
    if (looseSkinFolder) {
        WRITE_LOG(L"%s: the skin folder beside the program comes first", kLooseSkinSwitch);
        CUIManager::SetResourceFolder((CUIManager::ModuleDirectory() + kSkinFolderName).GetData());
        CUIManager::LoadSkinArchive(kSkinResourceId, kLanguageTableFile);
        return;
    }
    CUIManager::SetResourceFolder(L"");
    // No table name is passed here, because the table is read from the archive and parsed
    // separately below.
    CUIManager::LoadSkinArchive(kSkinResourceId, nullptr);
    // The archive's table, never one beside the program.
    DWORD size = 0;
    // The array is freed when this function returns, so nothing may keep pointers into it. A
    // missing table gives null and parsing is skipped.
    const std::unique_ptr<BYTE[]> table(CUIManager::ReadResourceFile(kLanguageTableFile, &size));
    if (table) {
        CUIManager::ParseLanguageTable(reinterpret_cast<const char*>(table.get()), size);
    }
}

void registerInstallerControls()
{
    SkinUI::RegisterStandardControls();
    // Looks for the creator by its function address, so that a repeated call does not add it a
    // second time.
    for (SkinUI::UIControlCreator creator : SkinUI::CUIManager::ControlCreators()) {
        if (creator == &createInstallerControl) {
            return;
        }
    }
    SkinUI::CUIManager::AddControlCreator(&createInstallerControl);
}

void applyDesktopDisplayScale()
{
    // Measured on the desktop window because the main window does not exist yet at this point of
    // the start.
    applyDisplayScale(utility::usystem::getDpiScale(::GetDesktopWindow()));
}

void shutdownInstaller(HXDownloaderImpl& app, HXDownloaderModel& engine, KQReporter& reporter)
{
    // Null when the window is already destroyed, or was never made because entrance gave up; then
    // there is nothing to hide.
    if (HXDownloaderMainFrame* frame = app.liveMainFrame()) {
        frame->hideWindows();
    }
    // The exit work may take seconds (the exit report, the log upload): the
    // windows leave the screen first.
    utility::usystem::letDisplayCatchUp();
    // The engine stops first, so that anything it reports while stopping still finds the reporter
    // running.
    engine.clear();
    reporter.shutdown(KQReporter::kShutdownWaitMs);
}

int runInstaller(HINSTANCE instance, const wchar_t* commandLine)
{
    // The system's part of the start (loading the program and its DLLs).
    const long long enteredMs = common::millisecondsSinceProcessStart();
    utility::usystem::restrictDllSearchToSystemFolder();
    // COM's "already initialised" answer counts as success here. On a real failure nothing that
    // shutdownInstaller stops has been started, so a plain return is enough.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        ::MessageBoxW(nullptr, L"error", L"error1", MB_OK);
        return 0;
    }
    WSADATA winsock = {};
    ::WSAStartup(MAKEWORD(2, 2), &winsock);
    openInstallerLog();
    WRITE_LOG(L"\r\n\r\n start run");
    // Measured on entry but written only now, because the log did not exist before
    // openInstallerLog.
    common::logStartupStep(L"program entered", enteredMs);
    common::logStartupStep(L"log opened");

    HXDownloaderModel& engine = HXDownloaderModel::instance();
    engine.init(commandLine);
    WRITE_LOG(L"downloader start. version is : %s *******************************************************",
              kInstallerVersion);
    common::logStartupStep(L"engine started");
    initSkinFramework(instance, wantsLooseSkinFolder(commandLine));
    WRITE_LOG(L"skinuiInit2 end");
    common::logStartupStep(L"skin archive extracted, language table read");
    registerInstallerControls();
    applyDesktopDisplayScale();
    common::logStartupStep(L"controls registered, display scale set");

    // Destroyed when this function returns, which is after CoUninitialize, so its destructor must
    // not rely on COM.
    HXDownloaderImpl app;
    int exitCode = 0;
    // When another instance runs, the loop is skipped and the exit code stays 0. The shutdown
    // below still runs, because the engine was started before this check.
    if (app.entrance()) {
        exitCode = SkinUI::CUIManager::RunMessageLoop();
    }
    shutdownInstaller(app, engine, KQReporter::instance());
    ::Sleep(kShutdownSettleMs);
    ::CoUninitialize();
    return exitCode;
}

}  // namespace installer
