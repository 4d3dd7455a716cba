#pragma once

#include <windows.h>

#include <string>

class HXDownloaderImpl;
class HXDownloaderModel;
class KQReporter;

// The program's start-up and shutdown around the message loop, step by step.
namespace installer {

constexpr wchar_t kInstallerVersion[] = L"25.08.05";
constexpr int kSkinResourceId = 129;
constexpr wchar_t kLanguage[] = L"zh_CN";
constexpr wchar_t kSkinFolderName[] = L"skin";
// The developer switch, a word of its own on the command line, that lets the
// loose skin folder and language table beside the executable override the
// embedded skin. Without it a "skin" folder or table planted beside the
// program (a Downloads folder) is ignored.
constexpr wchar_t kLooseSkinSwitch[] = L"--loose-skin";
constexpr wchar_t kLanguageTableFile[] = L"multi_language.tsv";
constexpr wchar_t kLogFolderName[] = L"\\downloader\\";
constexpr wchar_t kLogFileName[] = L"downloader.log";
// After the engine and the reporter stopped, before COM goes.
constexpr DWORD kShutdownSettleMs = 1000;

// The log file under the given application-data folder (no trailing
// separator): "<folder>\\downloader\\downloader.log".
std::wstring logFilePathUnder(const std::wstring& appDataFolder);

// Creates the log folder when missing, installs the log sink and the UI-thread
// dispatcher on this thread and opens the log writer; answers the log file's
// path. A folder that cannot be made leaves the log unwritten, nothing more.
std::wstring openInstallerLog();

// Whether kLooseSkinSwitch is one of the command line's words (separated by
// blanks, '|' or quotes). Null reads as an empty command line.
bool wantsLooseSkinFolder(const wchar_t* commandLine);

// The UI framework's process-wide settings: module, language, the skin
// archive and its language table, and with looseSkinFolder the "skin" folder
// and the language table next to the executable before them. A missing
// folder, archive or table leaves the layouts to fail later.
void initSkinFramework(HINSTANCE instance, bool looseSkinFolder);

// The standard controls and the installer's own picture control, known to
// every layout built afterwards.
void registerInstallerControls();

// The desktop's display scale (utility::usystem::getDpiScale).
void applyDesktopDisplayScale();

// Shutdown before COM goes: hides a main window that still lives, clears the
// engine (its threads get 1000 ms each) and gives the reporter its 5000 ms
// for the last batch before its thread is ended.
void shutdownInstaller(HXDownloaderImpl& app, HXDownloaderModel& engine, KQReporter& reporter);

// The whole program for wWinMain: DLL loads confined to the system folder
// before anything else, start-up, the application object's
// entrance, the message loop and the shutdown. The exit code the message
// loop ended with: 0, or HXDownloaderImpl::kNoMainWindowExitCode when the start
// failed for want of a main window.
int runInstaller(HINSTANCE instance, const wchar_t* commandLine);

}  // namespace installer
