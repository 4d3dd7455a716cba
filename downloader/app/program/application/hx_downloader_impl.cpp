#include "downloader/app/program/application/hx_downloader_impl.h"

#include "downloader/app/boxes/box_outside.h"
#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/main/hx_downloader_main_frame.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/report/kq_reporter.h"
#include "downloader/engine/report/log_upload.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"
#include "utility/log/startup_steps.h"
#include "utility/system/window_to_front.h"

#include <string>

namespace {

constexpr wchar_t kNoticeTitle[] = L"提示";
constexpr wchar_t kOldWindowsText[] = L"此软件版本与正在运行的windows版本不兼容\r\n请更新为windows 7以上版本后重新安装";
constexpr wchar_t kOldWindowsButton[] = L"确定";
constexpr wchar_t k32BitText[] = L"当前模拟器不兼容 32 位操作系统，请下载兼容版本";
constexpr wchar_t k32BitQuitButton[] = L"退出";
constexpr wchar_t k32BitDownloadButton[] = L"立即下载";
constexpr wchar_t kInstallErrorTitle[] = L"安装错误";
constexpr wchar_t kInstallErrorText[] = L"安装失败，请点击“查看帮助”按顺序处理";
constexpr wchar_t kViewHelpKey[] = L"view_help";
constexpr wchar_t kInstallErrorHelpUrl[] =
    L"https://help.vantor-emu.com/docs/xin-shou-yin-dao-tar-vel-mo-ni-qi-an-zhuang-chu-xian-de-cuo-wu-jie-jue-ban-fa";
// The main window's close code for "leave the program".
constexpr UINT kCloseToQuit = 1;

// The product kinds whose emulator needs a 64-bit Windows.
bool needs64BitWindows(ProductKind kind) { return kind == kProductVantor9 || kind == kProductVantor5x64; }

// A layered window may reach the screen only with its first picture, and then
// on top of every window shown before it (Wine maps it only then). The
// framework draws a layered window on its repaint timer; asked now (a first
// layout may take one round more), the shadow has its picture before the main
// window is raised, and stays behind it.
void presentLayeredNow(HWND window)
{
    for (int round = 0; round < 3; ++round) {
        ::SendMessageW(window, WM_TIMER, SkinUI::CUIManager::kLayeredRepaintTimerId, 0);
    }
}

}  // namespace

HXDownloaderImpl::HXDownloaderImpl(const IWindowsFacts& windows) : windows_(windows) {}

HXDownloaderImpl::~HXDownloaderImpl()
{
    // A main window that outlives this object must not report its end here.
    if (mainFrame_ != nullptr) {
        mainFrame_->setDestroyedCallback({});
    }
}

bool HXDownloaderImpl::entrance()
{
    if (HXDownloaderModel::instance().popupExistPwnd()) {
        WRITE_LOG(L"It's exist");
        return false;
    }
    openAsOnlyInstance();
    return true;
}

void HXDownloaderImpl::openAsOnlyInstance()
{
    WRITE_LOG(L"player path is %s", utility::ufile::getModuleDir().c_str());
    showMainFrame();
    if (!ipc_.create(utility::kInstallerIpcName, this)) {
        WRITE_LOG(L"ipc window not created %d", static_cast<int>(::GetLastError()));
    }
    KQReporter::instance().addEvent(L"start_download");
}

void HXDownloaderImpl::showMainFrame()
{
    WRITE_LOG(L"player, create main window...");
    if (mainFrameGone_) {
        return;
    }
    if (mainFrame_ == nullptr) {
        createMainFrame();
        if (mainFrame_ == nullptr) {
            // Without a window nothing could ever end the message loop.
            WRITE_LOG(L"main window not created, leaving");
            ::PostQuitMessage(kNoMainWindowExitCode);
            return;
        }
    }
    mainFrame_->ShowOrHide(true, true);
    mainFrame_->positionShadowFrame();
    if (KQShadowBgFrame* shadow = mainFrame_->currentShadowFrame()) {
        presentLayeredNow(shadow->GetHWND());
    }
    const HWND window = mainFrame_->GetHWND();
    ::BringWindowToTop(window);
    utility::usystem::bringWindowToFront(window);
    // Painted now rather than after everything the message loop has queued
    // meanwhile (the IPC window, the engine's first results): the window is
    // the first thing the user waits for.
    common::logStartupStep(L"main window shown");
    ::UpdateWindow(window);
    showWindowsVersionNotices();
}

void HXDownloaderImpl::createMainFrame()
{
    auto* frame = new HXDownloaderMainFrame();
    frame->setDestroyedCallback([this] {
        mainFrame_ = nullptr;
        mainFrameGone_ = true;
    });
    const DWORD style = windows_.isVistaOrLater() ? kVistaStyle : kOlderStyle;
    common::logStartupStep(L"main window: creating");
    if (frame->CreateSkinWindow(nullptr, L"", style, 0) == nullptr) {
        // A window that was never made never reaches its final step; one that
        // failed during creation has run it, and the object is gone.
        return;
    }
    mainFrame_ = frame;
    frame->SetIconFromResource(kMainIconId);
    frame->CenterOnOwner();
    common::logStartupStep(L"main window created");
    frame->createShadowFrame();
    common::logStartupStep(L"shadow frame created");
}

void HXDownloaderImpl::showWindowsVersionNotices()
{
    const HWND owner = mainFrame_->GetHWND();
    // Each refusal is reported at once and ends the program through the main
    // window's close.
    const auto cancelAndLeave = [this](const wchar_t* reason) {
        return [this, reason] {
            BoxOutside::current().reportUserCancel(reason);
            BoxOutside::current().wakeReporter();
            if (mainFrame_ != nullptr) {
                mainFrame_->PostClose(kCloseToQuit);
            }
        };
    };
    if (!windows_.isVistaOrLater()) {
        msg::showNoticeBox(owner, msg::MessageBoxButton(kOldWindowsButton, cancelAndLeave(L"win_xp"), true),
                           kNoticeTitle, kOldWindowsText);
        return;
    }
    if (windows_.is64BitSystem()) {
        return;
    }
    WRITE_LOG(L"32 system!!!");
    if (!needs64BitWindows(ConfigImp::getInstance()->productKind)) {
        return;
    }
    msg::showChoiceBoxQuitOnClose(owner, msg::MessageBoxButton(k32BitQuitButton, cancelAndLeave(L"win_32"), false),
                                  msg::MessageBoxButton(k32BitDownloadButton,
                                                        [this] {
                                                            if (mainFrame_ != nullptr) {
                                                                mainFrame_->showTo32PlayerFrame();
                                                            }
                                                        },
                                                        true),
                                  kNoticeTitle, k32BitText);
}

void HXDownloaderImpl::onHandleWindowIPC(UINT message, WPARAM wParam, LPARAM)
{
    WRITE_LOG(L"onHandleWindowIPC, msg = %d", static_cast<int>(message));
    switch (message) {
    case utility::kIpcSecondInstance:
        showMainFrame();
        break;
    case utility::kIpcInstallFailed:
        // The installer's code is a 32-bit int, whatever the width of wParam.
        onInstallerError(static_cast<int>(static_cast<DWORD>(wParam)));
        break;
    case utility::kIpcInstallSucceeded:
        onInstallerSucceeded();
        break;
    case utility::kIpcInstallProgress:
        WRITE_LOG(L"install progress: %d", static_cast<int>(wParam));
        break;
    default:
        break;
    }
}

void HXDownloaderImpl::onInstallerError(int code)
{
    WRITE_LOG(L"install error %d", code);
    WRITE_LOG(L"player install error! %d", code);
    engine::reportInstallFail(L"errorcode_" + std::to_wstring(code), true);
    HXDownloaderModel& engine = HXDownloaderModel::instance();
    engine.setState(kModelInstallReportedError);

    const wchar_t* helpText = SkinUI::CUIManager::LanguageText(kViewHelpKey);
    msg::MessageBoxButton help(helpText != nullptr ? helpText : kViewHelpKey,
                               [this] {
                                   BoxOutside::current().openUrl(kInstallErrorHelpUrl);
                                   if (mainFrame_ != nullptr) {
                                       mainFrame_->PostClose(kCloseToQuit);
                                   }
                               },
                               true);
    msg::showNoticeBoxQuitOnClose(mainFrame_ != nullptr ? mainFrame_->GetHWND() : nullptr, help, kInstallErrorTitle,
                                  kInstallErrorText);
    if (mainFrame_ != nullptr) {
        mainFrame_->markInstallerFailed();
    }
    engine.setDeletePackageByExist();
}

void HXDownloaderImpl::onInstallerSucceeded()
{
    WRITE_LOG(L"install sucess");
    HXDownloaderModel::instance().onInstallSuccess();
    KQReporter::instance().addEvent(L"complete_install");
    KQReporter::instance().wakeEvent();
}
