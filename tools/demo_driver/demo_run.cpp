/*
 * Drives one install from the check for a running emulator to the emulator's start, as a chain of
 * engine callbacks. start() sets the chain going; onMainExeChecked() starts the download,
 * onPackageReady() the installer, and onInstallFinished() the emulator, whose start record is then
 * polled. The installer's window messages leave flags and progress values, which the install
 * callbacks later turn into a verdict. Success and failure both go through end(), which sets
 * ended_; the helper steps that can fail return nothing, so their callers look at ended_ before
 * going on.
 */
#include "tools/demo_driver/demo_run.h"

#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/download/package_signature.h"
#include "tools/demo_driver/demo_output.h"
#include "utility/log/log.h"
#include "utility/tasks/runable.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <string>

namespace {

// The stand-in emulator records every start in this file beside itself.
constexpr wchar_t kEmulatorStartRecord[] = L"hxplayer-started.txt";
constexpr UINT kEmulatorPollMs = 200;
// The log writer writes at least every 500 ms; a line the engine wrote just
// before its callback is in the file well within this.
constexpr DWORD kLogFlushWaitMs = 3000;

// An empty folder stays empty; otherwise "C:\Demo" becomes "C:\Demo\", so a file name can follow
// directly.
std::wstring withSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder;
}

std::wstring joined(const std::vector<std::wstring>& names, const wchar_t* separator)
{
    std::wstring text;
    for (const std::wstring& name : names) {
        text += (text.empty() ? L"" : separator) + name;
    }
    return text;
}

// Strips line ends at the back only, in any mix of CR and LF; breaks inside the text stay.
std::wstring trimmedLine(const std::string& utf8)
{
    std::wstring text = utility::ustring::utf8ToWide(utf8);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

DemoRun::DemoRun(HXDownloaderModel& engine, Options options) : engine_(engine), options_(std::move(options)) {}

// The bound lambdas hold this, so a callback added in bindCallbacks() must be cleared here too.
DemoRun::~DemoRun()
{
    engine_.progressCallback = nullptr;
    engine_.packageReadyCallback = nullptr;
    engine_.downloadFailedCallback = nullptr;
    engine_.installFinishedCallback = nullptr;
    engine_.startPageCallback = nullptr;
    engine_.gameInfoCallback = nullptr;
    engine_.mainExeCheckedCallback = nullptr;
    engine_.noNetworkCallback = nullptr;
    engine_.installFailedCallback = nullptr;
}

bool DemoRun::start()
{
    // Comes first, since a failure here leaves no callback bound and no timer running.
    if (!receiver_.create(utility::kInstallerIpcName, this)) {
        demo::say(L"FAILED: the receiver window of the installer's messages could not be created");
        return false;
    }
    bindCallbacks();
    wchar_t limit[96] = {};
    swprintf(limit, ARRAYSIZE(limit), L"time limit %lu s; checking for a running emulator",
             static_cast<unsigned long>(options_.timeLimitMs / 1000));
    demo::say(limit);
    if (!timeLimit_.start(options_.timeLimitMs, makeFunctionRunable([this] {
            // step_ is read when the timer fires, so the message names the step reached by then.
            // It points at string literals and owns nothing, so whatever is assigned to it must
            // live as long as the run.
            fail(std::wstring(L"time limit reached while ") + step_);
        }))) {
        demo::say(L"FAILED: the time limit timer could not be started");
        return false;
    }
    // Set before the call, so that a callback raised inside checkMainExe() could not have its own
    // step_ overwritten.
    step_ = L"checking for a running emulator";
    engine_.checkMainExe();
    return true;
}

int DemoRun::runMessageLoop()
{
    MSG message = {};
    // ended_ is tested first, so a run that failed before the loop does not wait for a message.
    // GetMessageW gives 0 for WM_QUIT and -1 on error; both leave the loop, and unless end() has
    // run, exitCode_ is still its initial 1.
    while (!ended_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return exitCode_;
}

void DemoRun::bindCallbacks()
{
    // Handlers that only print capture nothing; the others hold this, as they look at or change
    // the run's state.
    engine_.progressCallback = [](int percent, int received, int total) {
        wchar_t text[96] = {};
        swprintf(text, ARRAYSIZE(text), L"  download %d%% (%d of %d bytes)", percent, received, total);
        demo::say(text);
    };
    engine_.packageReadyCallback = [this] { onPackageReady(); };
    engine_.downloadFailedCallback = [this] { onDownloadFailed(); };
    engine_.installFinishedCallback = [this](bool finished) { onInstallFinished(finished); };
    engine_.startPageCallback = [](bool show) { demo::say(show ? L"  start page shown" : L"  start page left"); };
    engine_.gameInfoCallback = [](std::wstring background, std::wstring icon, std::wstring name) {
        demo::say(L"  start-page pictures: background \"" + background + L"\", icon \"" + icon + L"\", name \"" +
                  name + L"\"");
    };
    engine_.mainExeCheckedCallback = [this](bool running) { onMainExeChecked(running); };
    engine_.noNetworkCallback = [this] { fail(L"the engine reports no internet connection"); };
    engine_.installFailedCallback = [this](int code) { onInstallFailed(code); };
}

void DemoRun::onMainExeChecked(bool running)
{
    if (ended_) {
        return;
    }
    demo::say(running ? L"main-program check: an emulator is running" : L"main-program check: no emulator running");
    if (running) {
        // The main window asks the user; the demo goes on as if they agreed.
        demo::say(L"ending the running emulator before the install");
        engine_.killMainExe();
    }
    engine_.setInstallPath(options_.installPath);
    demo::say(L"install path " + engine_.getInstallPath() + L"; starting the download");
    step_ = L"downloading the package";
    // Taken just before the download starts, as sayPackage() measures the elapsed time from here.
    downloadStartTick_ = ::GetTickCount64();
    engine_.startDownloadPlayerEx();
}

void DemoRun::sayConfiguration()
{
    // Both the ready and the failed callback come through here; the first to arrive prints.
    if (configurationSaid_) {
        return;
    }
    configurationSaid_ = true;
    const EditionValues edition = engine_.getEdition();
    // An empty version is taken as the sign that no configuration arrived, and ends the run even
    // if a package was fetched.
    if (edition.ver.empty()) {
        fail(L"no configuration received: the engine fell back to its built-in URL " + edition.url);
        return;
    }
    demo::say(L"configuration received: version " + edition.ver + L" (shown as " + edition.verShow + L"), url " +
              edition.url + L", spare url " + edition.urlSpare);
}

void DemoRun::onPackageReady()
{
    if (ended_) {
        return;
    }
    sayConfiguration();
    if (ended_) {
        return;
    }
    const std::wstring packagePath =
        ConfigImp::getInstance()->getPackagePath(engine_.getInstallPath(), engine_.getVersion());
    sayPackage(packagePath);
    if (ended_) {
        return;
    }
    // The installer is started only after this check passes; a package that fails it ends the run.
    if (!verifyEmbeddedSigner(packagePath)) {
        fail(L"the package's embedded signature does not verify: " + packagePath);
        return;
    }
    demo::say(L"signature verified: " + packagePath);
    step_ = L"running the installer";
    engine_.startInstallPlayer();
}

void DemoRun::sayPackage(const std::wstring& packagePath)
{
    // Measured before the log is read, as logTextWith() may sleep and would lengthen the time.
    // 2500 ms become 2.5 s.
    const double seconds = static_cast<double>(::GetTickCount64() - downloadStartTick_) / 1000.0;
    std::uint64_t size = 0;
    // Doubles as the test that the file is there.
    if (!utility::ufile::getFileSize(packagePath, size)) {
        fail(L"the package reported ready is not there: " + packagePath);
        return;
    }
    // A package already on disk is reused without a transfer.
    const std::string log = logTextWith("download finished, success = 1, ");
    std::wstring route = demo::downloadRouteFromLog(log, options_.logMarker);
    // A route line wins: reuse is reported only if no download attempt was found in this run's log
    // but the signature message was.
    if (route.empty() && demo::logHasMessage(log, options_.logMarker, "file sign ok")) {
        demo::say(L"package downloaded: " + demo::sizeText(size) + L", reused from an earlier run");
        return;
    }
    if (route.empty()) {
        route = L"route not in the log";
    }
    demo::say(L"package downloaded: " + demo::sizeText(size) + L" over " + route + L", " +
              demo::rateText(size, seconds));
}

void DemoRun::onDownloadFailed()
{
    // Without a configuration this already ends the run with that cause, and the fail() below then
    // does nothing.
    sayConfiguration();
    fail(L"every download route failed");
}

void DemoRun::onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case utility::kIpcInstallFailed:
        installerFailed_ = true;
        installerError_ = static_cast<unsigned>(wParam);
        engine_.setState(kModelInstallReportedError);
        engine_.setDeletePackage(true);
        demo::say(L"  installer reports error " + std::to_wstring(installerError_));
        break;
    case utility::kIpcInstallSucceeded:
        // Set before onInstallSuccess(), so a finish callback raised inside that call would
        // already see the success.
        installerSucceeded_ = true;
        demo::say(L"  installer reports success");
        engine_.onInstallSuccess();
        break;
    case utility::kIpcInstallProgress:
        installerProgress_.push_back(static_cast<unsigned>(wParam));
        demo::say(L"  installer progress " + std::to_wstring(static_cast<unsigned>(wParam)));
        break;
    case utility::kIpcSecondInstance:
        demo::say(L"  another start of the installer was attempted");
        break;
    default:
        break;
    }
}

void DemoRun::onInstallFinished(bool finished)
{
    if (ended_) {
        return;
    }
    std::vector<std::wstring> progress;
    for (unsigned value : installerProgress_) {
        progress.push_back(std::to_wstring(value));
    }
    // A reported error outranks the finished flag.
    if (installerFailed_) {
        fail(L"the installer reported error " + std::to_wstring(installerError_));
        return;
    }
    // Both signs are needed: finished = true without the success message still fails, and prints
    // the values seen, such as "progress 10, 50".
    if (!finished || !installerSucceeded_) {
        fail(L"the installer ended without reporting success (progress " + joined(progress, L", ") + L")");
        return;
    }
    demo::say(L"installer run: progress " + joined(progress, L", ") + L"; success reported");
    sayDataFolder();
    if (ended_) {
        return;
    }
    step_ = L"starting the emulator";
    engine_.runPlayer(std::wstring());
    waitForEmulatorStart();
}

void DemoRun::onInstallFailed(int code)
{
    // The installer's own error message, when it sent one, says more than
    // the engine's result code.
    if (installerFailed_) {
        fail(L"the installer reported error " + std::to_wstring(installerError_) + L"; install result " +
             std::to_wstring(code));
        return;
    }
    fail(L"the install failed with code " + std::to_wstring(code));
}

void DemoRun::sayDataFolder()
{
    const std::wstring folder = withSlash(engine_.getInstallPath()) + L"data\\";
    const std::vector<std::wstring> files = demo::listFiles(folder);
    if (files.empty()) {
        fail(L"the emulator's data folder holds nothing: " + folder);
        return;
    }
    demo::say(L"data folder written: " + folder + L": " + joined(files, L", "));
}

void DemoRun::waitForEmulatorStart()
{
    // There is no limit on tries here: if the record never appears, the run's time limit ends it
    // with "time limit reached while starting the emulator".
    if (!emulatorPoll_.start(kEmulatorPollMs, makeFunctionRunable([this] { checkEmulatorStarted(); }))) {
        fail(L"the emulator poll timer could not be started");
    }
}

void DemoRun::checkEmulatorStarted()
{
    const std::wstring record = withSlash(engine_.getInstallPath()) + kEmulatorStartRecord;
    // A missing file reads as empty text, so it is treated like a half-written line: the next poll
    // looks again.
    const std::string text = demo::readSharedFile(record);
    // A line is complete once its end arrived.
    if (text.find('\n') == std::string::npos) {
        return;
    }
    emulatorPoll_.stop();
    demo::say(L"emulator started: " + record + L" records " + trimmedLine(text));
    succeed();
}

std::string DemoRun::logTextWith(const std::string& message) const
{
    // Waits on the calling thread, so the message loop stands still meanwhile. The file is read at
    // least once, and the last text is returned even without the message, so callers must test it
    // themselves.
    const ULONGLONG deadline = ::GetTickCount64() + kLogFlushWaitMs;
    std::string text = demo::readSharedFile(options_.logPath);
    while (!demo::logHasMessage(text, options_.logMarker, message) && ::GetTickCount64() < deadline) {
        ::Sleep(100);
        text = demo::readSharedFile(options_.logPath);
    }
    return text;
}

void DemoRun::succeed()
{
    demo::say(L"done: the install road ran end to end");
    end(0);
}

void DemoRun::fail(const std::wstring& what)
{
    // The first failure wins: a later one, perhaps only a result of it, is neither logged nor
    // printed.
    if (ended_) {
        return;
    }
    WRITE_LOG(L"demo failed: %s", what.c_str());
    demo::say(L"FAILED: " + what);
    end(1);
}

void DemoRun::end(int exitCode)
{
    if (ended_) {
        return;
    }
    ended_ = true;
    exitCode_ = exitCode;
    // Both timers stop here, so that neither the time limit nor a poll goes on after the verdict.
    timeLimit_.stop();
    emulatorPoll_.stop();
    ::PostQuitMessage(exitCode);
}
