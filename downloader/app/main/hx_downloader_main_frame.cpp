/*
 * Drives the downloader's main window: it fills the start page, routes control events and window
 * messages to their handlers, and keeps a second window, its shadow, in place. InitWindow binds
 * the engine's callbacks and only then starts the environment check that answers through them.
 * OnDestroy takes the ties down again, from timers and callbacks to the game thread, because
 * callbacks and posted units hold the window's bare pointer. Once the window is destroyed the
 * object deletes itself and ends the message loop.
 */
#include "downloader/app/main/hx_downloader_main_frame.h"

#include <memory>

#include "downloader/app/boxes/downloader_error_box.h"
#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/frames/kq_to32_player_frame.h"
#include "downloader/app/main/main_frame_outside.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/window/notify_map.h"
#include "utility/log/log.h"
#include "utility/log/startup_steps.h"
#include "utility/strings/ustring.h"

namespace {

using Frame = HXDownloaderMainFrame;

// An event finds its handler by its type and the control's name, so a control renamed in a layout
// file must be renamed here too, or its events no longer match.
const SkinUI::UINotifyMapEntry kMainFrameEntries[] = {
    SkinUI::NotifyEntryForRecord(L"click", L"installnowbtn", &Frame::onInstallNowClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"userdefinitionBtn", &Frame::onCustomInstallClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"backBtn", &Frame::onBackClicked),
    SkinUI::NotifyEntryForRecord(L"killfocus", L"pathedit", &Frame::onPathEditKillFocus),
    SkinUI::NotifyEntryForRecord(L"click", L"browsebtn", &Frame::onBrowseClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"protocollinkbtn", &Frame::onLicenceLinkClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"addQQGroupBtn", &Frame::onQQGroupClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"connectUsBtn", &Frame::onContactUsClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"closebtn", &Frame::onCloseClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"homepageBtn", &Frame::onHomepageClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"tastenowbtn", &Frame::onRunNowClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"restartPCBtn", &Frame::onRestartPcClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"confirmprotocolbtn", &Frame::onConfirmLicenceClicked),
    SkinUI::NotifyEntryForRecord(L"click", L"downloadByBrowserBtn", &Frame::onDownloadByBrowserClicked),
    SkinUI::NotifyEntryForRecord(L"selectchanged", L"acceptprotocolopt", &Frame::onLicenceOptionChanged),
    SkinUI::NotifyTableEnd(),
};

// The face of the shared fonts: the system's UI face from Windows 8 on.
constexpr wchar_t kFaceWindows8[] = L"Microsoft YaHei UI";
// The Chinese name of the Microsoft YaHei face, used before Windows 8.
constexpr wchar_t kFaceOlder[] = L"微软雅黑";
// A font's id is its place in this list: size 12 gets id 0, 14 gets 1 and 48 gets 12. A size put
// in the middle would shift the ids of all that follow.
constexpr int kSharedFontSizes[] = {12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48};
constexpr int kLanguageBundleAttempts = 3;

}  // namespace

// Looks a key up in the loaded language texts. A key without a text is stored as its own text, so
// the page shows the key instead of nothing. A null key is treated as the empty one.
std::wstring lookupLanguageText(const char* key)
{
    const std::wstring wideKey = utility::ustring::utf8ToWide(key != nullptr ? key : "");
    if (const wchar_t* text = SkinUI::CUIManager::LanguageText(wideKey.c_str())) {
        return text;
    }
    SkinUI::CUIManager::SetLanguageText(wideKey.c_str(), wideKey.c_str());
    const wchar_t* stored = SkinUI::CUIManager::LanguageText(wideKey.c_str());
    // The key itself is returned when even the stored text cannot be read back, so the caller gets
    // a string in any case.
    return stored != nullptr ? stored : wideKey;
}

// The installer reports to this window as its sink and keeps a reference to it, so it must not
// outlive the window object; owning it here sees to that.
HXDownloaderMainFrame::HXDownloaderMainFrame() : gameInstaller_(std::make_unique<HXGameInstaller>(*this)) {}

HXDownloaderMainFrame::~HXDownloaderMainFrame() = default;

void HXDownloaderMainFrame::setDestroyedCallback(std::function<void()> onDestroyed)
{
    onDestroyed_ = std::move(onDestroyed);
}

void HXDownloaderMainFrame::setOutside(MainFrameOutside* outside) { outside_ = outside; }

// Callers go through this method and not through the pointer, which may be null; the real services
// then stand in.
MainFrameOutside& HXDownloaderMainFrame::outside() const
{
    return outside_ != nullptr ? *outside_ : MainFrameOutside::real();
}

const wchar_t* HXDownloaderMainFrame::GetLayoutFileName() const
{
    // Major version 6 begins with Windows Vista. Windows XP reports 5 and gets a layout of its
    // own.
    return SkinUI::CUIManager::WindowsMajorVersion() >= 6 ? L"mainframe.xml" : L"mainframe_xp.xml";
}

const SkinUI::UINotifyMap* HXDownloaderMainFrame::GetNotifyMapTable() const
{
    // Static, because the caller receives a pointer that must stay valid after the return.
    static const SkinUI::UINotifyMap map = {WindowImplBase::GetNotifyMapTable(), kMainFrameEntries};
    return &map;
}

HWND HXDownloaderMainFrame::boxOwnerWindow() const { return GetHWND(); }

HWND HXDownloaderMainFrame::boxOwnerShadowWindow() const
{
    return shadowFrame != nullptr ? shadowFrame->GetHWND() : nullptr;
}

// Takes the messages this window answers itself and hands the rest to the base class, including
// the three download messages when their handler declines them.
LRESULT HXDownloaderMainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    switch (message) {
    case WM_CLOSE:
        // The system's close (Alt+F4, the task bar) asks like the close
        // button; the program's own handlers close with a non-zero code.
        if (wParam == 0) {
            handleCloseRequest();
            // Returning here keeps the message from the base class, so the window stays open
            // unless handleCloseRequest goes on to close it.
            return 1;
        }
        break;
    case WM_PAINT:
        if (!firstPaintDone) {
            // Set before the base class paints, so a paint message that arrives meanwhile takes
            // the plain path and the step is logged once.
            firstPaintDone = true;
            const LRESULT painted = WindowImplBase::HandleMessage(message, wParam, lParam);
            common::logStartupStep(L"first paint of the main window done");
            return painted;
        }
        break;
    case WM_TIMER:
        if (wParam == kApkInstallTimerId) {
            apkInstallProgressTick();
        }
        // The timer message goes on to the base class even when it was this window's own.
        break;
    case kMsgDownloadProgress:
        if (onDownloadProgressMessage(wParam, lParam, result)) {
            return result;
        }
        break;
    case kMsgDownloadError:
        if (onDownloadErrorMessage(wParam, lParam, result)) {
            return result;
        }
        break;
    case kMsgDownloadEnd:
        if (onDownloadEndMessage(wParam, lParam, result)) {
            return result;
        }
        break;
    default:
        break;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
}

void HXDownloaderMainFrame::InitWindow()
{
    common::logStartupStep(L"main window: layout parsed and built");
    registerFonts();
    common::logStartupStep(L"main window: fonts registered");
    loadLanguageBundle();
    common::logStartupStep(L"main window: language bundle read");
    ::SetWindowTextW(GetHWND(), kNativeTitle);
    showStartPage();
    HXDownloaderModel& model = HXDownloaderModel::instance();
    setControlText(L"pathedit", model.getInstallPath());
    setControlText(L"titlename", kNativeTitle);
    if (outside().isWindows11()) {
        if (SkinUI::CControlUI* label = control(L"preReadyLabel")) {
            label->SetFixedOffset(0, SkinUI::CUIManager::ScaleValue(290));
            label->SetFixedCy(42);
            label->SetFixedCx(640);
        }
    }
    // Bound before checkMainExe starts the check; an early answer would otherwise find no callback
    // and be lost.
    bindEngineCallbacks();
    model.checkMainExe();
    common::logStartupStep(L"main window: start page set, environment check started");
    startTitleTick();
}

void HXDownloaderMainFrame::registerFonts()
{
    const wchar_t* face = outside().isWindows8OrLater() ? kFaceWindows8 : kFaceOlder;
    manager_.ChangeDefaultFont(face, 12, false, false, false, true);
    int id = 0;
    for (int size : kSharedFontSizes) {
        manager_.RegisterFont(id++, face, size, false, false, false, true);
    }
}

// Reads the language bundle and offers it to the engine, up to three times, until it is accepted.
// When every attempt fails the window still opens, and lookupLanguageText falls back to the keys.
void HXDownloaderMainFrame::loadLanguageBundle()
{
    const std::wstring fileName = ConfigImp::getInstance()->getLanguageFile();
    for (int attempt = 0; attempt < kLanguageBundleAttempts; ++attempt) {
        WRITE_LOG(L"load language %s", fileName.c_str());
        DWORD size = 0;
        std::unique_ptr<BYTE[]> bytes(SkinUI::CUIManager::ReadResourceFile(fileName.c_str(), &size));
        if (bytes != nullptr) {
            // The size goes along because the resource's bytes need not end in a zero.
            const std::string utf8(reinterpret_cast<const char*>(bytes.get()), size);
            // The string holds its own copy, so the raw bytes can go before the text is widened
            // and parsed.
            bytes.reset();
            if (HXDownloaderModel::instance().loadLanguage(utility::ustring::utf8ToWide(utf8))) {
                return;
            }
        } else {
            WRITE_LOG(L"get resource error. %d", static_cast<int>(::GetLastError()));
        }
        ::Sleep(0);
    }
}

// Each callback holds this window's bare pointer, so each one set here has to be cleared in
// unbindEngineCallbacks; a new one must be added to both.
void HXDownloaderMainFrame::bindEngineCallbacks()
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.mainExeCheckedCallback = [this](bool running) { onMainExeChecked(running); };
    model.noNetworkCallback = [this] { showNetworkError(); };
    model.installFailedCallback = [this](int code) { showInstallError(code); };
    model.packageReadyCallback = [this] { onPackageReady(); };
    model.downloadFailedCallback = [this](engine::PackageFailure failure) { onPackageFailed(failure); };
    model.progressCallback = [this](int percent, int received, int total) {
        onModelProgress(percent, received, total);
    };
    model.installFinishedCallback = [this](bool success) { onInstallFinished(success); };
}

void HXDownloaderMainFrame::unbindEngineCallbacks()
{
    // The check's results are never dropped by the engine, so a callback
    // left bound would call into the window after it is gone.
    HXDownloaderModel& model = HXDownloaderModel::instance();
    model.mainExeCheckedCallback = nullptr;
    model.noNetworkCallback = nullptr;
    model.installFailedCallback = nullptr;
    model.packageReadyCallback = nullptr;
    model.downloadFailedCallback = nullptr;
    model.progressCallback = nullptr;
    model.installFinishedCallback = nullptr;
}

// Cuts what could still call into the window while the object exists; AfterWindowDestroyed deletes
// it afterwards. A new timer, callback or box that reaches this window needs its counterpart here.
LRESULT HXDownloaderMainFrame::OnDestroy(UINT, WPARAM, LPARAM, bool& handled)
{
    if (apkTimerId != 0) {
        ::KillTimer(GetHWND(), apkTimerId);
        apkTimerId = 0;
    }
    WRITE_LOG(L"rootwindow onDestroy!!!!");
    closeShadowFrame();
    titleTick.stop();
    installTick.stop();
    unbindEngineCallbacks();
    // Comes after the unbinding, so nothing the engine does while it clears can reach the window
    // through those callbacks.
    HXDownloaderModel::instance().clear();
    taskOwner.cancelAll();
    // The game thread's units call this window: it stops, and what it
    // posted is dropped, before the window goes.
    gameInstaller_->stop(HXGameInstaller::kStopTimeoutMs);
    // A box still open may close later than this window. Without its callback it no longer calls
    // into an object that is gone.
    if (errorBox != nullptr) {
        errorBox->setCloseCallback(nullptr);
        errorBox = nullptr;
    }
    if (to32Frame != nullptr) {
        to32Frame->setCloseCallback(nullptr);
        to32Frame = nullptr;
    }
    return DeclineMessage(handled);
}

void HXDownloaderMainFrame::closeShadowFrame()
{
    if (shadowFrame == nullptr) {
        return;
    }
    // The frame closes after this window is gone: its callback must not
    // write into it then.
    shadowFrame->setCloseCallback(nullptr);
    // The handle is read before the pointer is dropped, as the steps below need it.
    const HWND shadow = shadowFrame->GetHWND();
    shadowFrame = nullptr;
    // The shadow is hidden at once, since the close is only posted and the frame would stay on
    // screen until that message is handled.
    if (shadow != nullptr && ::IsWindow(shadow)) {
        ::ShowWindow(shadow, SW_HIDE);
        ::PostMessageW(shadow, WM_CLOSE, 1, 0);
    }
}

// The last call on this object, which must have been created with new because it deletes itself
// here.
void HXDownloaderMainFrame::AfterWindowDestroyed(HWND window)
{
    WindowImplBase::AfterWindowDestroyed(window);
    // The services and the callback are moved to locals while the members can still be read. After
    // the delete only the local reference is used, to end the message loop.
    MainFrameOutside& services = outside();
    std::function<void()> onDestroyed = std::move(onDestroyed_);
    if (onDestroyed) {
        onDestroyed();
    }
    delete this;
    services.quitMessageLoop();
}

LRESULT HXDownloaderMainFrame::OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    const int width = LOWORD(lParam);
    const int height = HIWORD(lParam);
    WRITE_LOG(L"OnSize, w = %d, h = %d", width, height);
    // Very small sizes, such as the 0 by 0 of a minimised window, do not place the shadow.
    if (width >= 30 && height >= 30) {
        positionShadowFrame();
    }
    return WindowImplBase::OnSize(message, wParam, lParam, handled);
}

LRESULT HXDownloaderMainFrame::HandleSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    positionShadowFrame();
    return WindowImplBase::HandleSetFocus(message, wParam, lParam, handled);
}

LRESULT HXDownloaderMainFrame::HandleOtherMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    if (message == WM_MOVE) {
        // The shadow is a window of its own and does not follow this one by itself, so moving,
        // resizing and gaining the focus each place it anew.
        positionShadowFrame();
    }
    return DeclineMessage(handled);
}

// A failure also ends the install phase, so both flags are set together and the tick no longer
// runs.
void HXDownloaderMainFrame::markInstallerFailed()
{
    installFailed = true;
    installTick.stop();
    installPhaseEnded = true;
}

// ---- Small steps ----

SkinUI::CControlUI* HXDownloaderMainFrame::control(const wchar_t* name) { return manager_.ControlByName(name); }

// A name the loaded layout does not hold is passed over silently, here and in the two methods
// below. The two layout files need not contain the same controls.
void HXDownloaderMainFrame::setControlText(const wchar_t* name, const std::wstring& text)
{
    if (SkinUI::CControlUI* found = control(name)) {
        found->SetDisplayText(text.c_str());
    }
}

void HXDownloaderMainFrame::setControlShown(const wchar_t* name, bool shown)
{
    if (SkinUI::CControlUI* found = control(name)) {
        found->SetShown(shown);
    }
}

void HXDownloaderMainFrame::setControlEnabled(const wchar_t* name, bool enabled)
{
    if (SkinUI::CControlUI* found = control(name)) {
        found->SetUsable(enabled);
    }
}

void HXDownloaderMainFrame::hideWindows()
{
    // The shadow goes first, so that it is not left alone on the screen for a moment.
    if (shadowFrame != nullptr && shadowFrame->GetHWND() != nullptr) {
        ::ShowWindow(shadowFrame->GetHWND(), SW_HIDE);
    }
    ::ShowWindow(GetHWND(), SW_HIDE);
}

// Leaves the message loop without asking the window to close; hideAndClose takes the way through
// the close message instead.
void HXDownloaderMainFrame::hideAndQuit()
{
    hideWindows();
    outside().quitMessageLoop();
}

void HXDownloaderMainFrame::hideAndClose()
{
    hideWindows();
    // The non-zero code marks the close as the program's own. With 0, HandleMessage would treat it
    // like the close button and call handleCloseRequest.
    PostClose(1);
}
