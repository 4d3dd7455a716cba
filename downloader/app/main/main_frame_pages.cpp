/*
 * Switches the main window's pages, lays out the start page, and keeps the title and the two
 * companion windows in step with it. Controls are found by name in the skin and asked for an
 * interface, and a missing one is passed over, so a skin without it still works. The start page is
 * drawn from customInstallOpen and the engine model's state, and callers change those first and
 * then refresh. The shadow and loading frames are held as raw pointers that their close handling
 * sets back to null, so a null pointer means no such frame is open.
 */
#include "downloader/app/main/hx_downloader_main_frame.h"

#include "downloader/app/frames/kq_shadow_bg_frame.h"
#include "downloader/app/frames/kq_to32_player_frame.h"
#include "downloader/app/main/main_frame_outside.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/controls/option/option_ui.h"
#include "ui/controls/progress/progress_ui.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "utility/log/log.h"
#include "utility/tasks/runable.h"

namespace {

// The shadow frame reaches this far around the window (unscaled).
constexpr int kShadowLeft = 49;
constexpr int kShadowTop = 41;
// Added to both width and height. Sideways, 98 is twice kShadowLeft, so 49 shows on each side;
// vertically, 41 above leaves 57 below.
constexpr int kShadowGrowth = 98;

std::wstring withDisplayVersion(std::wstring title)
{
    // The version can still be empty; the title then stays without a trailing blank.
    const std::wstring version = HXDownloaderModel::instance().getVersionShow();
    if (!version.empty()) {
        title += L" " + version;
    }
    return title;
}

}  // namespace

void HXDownloaderMainFrame::showPage(int page)
{
    if (SkinUI::CControlUI* found = control(L"maintab")) {
        if (auto* tab = static_cast<SkinUI::CTabLayoutUI*>(found->LookupInterface(L"TabLayout"))) {
            tab->ShowPage(page);
        }
    }
    // Runs even when no tab was found, because the window height and the button text depend on the
    // model and customInstallOpen as well as on the page.
    refreshStartPageLayout();
}

int HXDownloaderMainFrame::currentPage() const
{
    // The const_cast is here because the name lookup is not available on a const manager; this
    // method changes nothing itself.
    SkinUI::CControlUI* found = const_cast<SkinUI::CUIManager&>(manager_).ControlByName(L"maintab");
    if (found == nullptr) {
        return -1;
    }
    auto* tab = static_cast<SkinUI::CTabLayoutUI*>(found->LookupInterface(L"TabLayout"));
    return tab != nullptr ? tab->CurrentPage() : -1;
}

void HXDownloaderMainFrame::refreshStartPageLayout()
{
    // customInstallOpen drives these three together: the custom panel and its back control show
    // while it is set, the control that stands in for them while it is not.
    setControlShown(L"userdefinitionsui", customInstallOpen);
    setControlShown(L"backLayout", customInstallOpen);
    setControlShown(L"userdefinitionLayout", !customInstallOpen);
    adjustWindowHeight();
    const bool existing = HXDownloaderModel::instance().isExistingInstall();
    setControlText(L"installnowbtn", existing ? L"覆盖安装" : L"立即安装");
    // Over an existing install the folder is fixed, so the path can be read but not edited.
    setControlEnabled(L"pathedit", !existing);
}

void HXDownloaderMainFrame::adjustWindowHeight()
{
    // GetWindowRect answers in real pixels, so the design height must be scaled before the two are
    // compared.
    const int wanted = SkinUI::CUIManager::ScaleValue(customInstallOpen ? kHeightCustomOpen : kHeightCustomClosed);
    RECT bounds = {};
    // At the wanted height already, nothing is moved or redrawn, which makes repeated refreshes
    // cheap. Otherwise the top left corner and the width stay and only the bottom edge moves.
    if (!::GetWindowRect(GetHWND(), &bounds) || bounds.bottom - bounds.top == wanted) {
        return;
    }
    setControlShown(L"spaceDefineControl", !customInstallOpen);
    ::MoveWindow(GetHWND(), bounds.left, bounds.top, bounds.right - bounds.left, wanted, TRUE);
}

// A missing control or a wrong interface counts as not accepted, so showStartPage leaves the
// install button disabled in that case.
bool HXDownloaderMainFrame::isLicenceAccepted()
{
    SkinUI::CControlUI* found = control(L"acceptprotocolopt");
    if (found == nullptr) {
        return false;
    }
    auto* option = static_cast<SkinUI::COptionUI*>(found->LookupInterface(L"Option"));
    return option != nullptr && option->IsChosen();
}

void HXDownloaderMainFrame::showStartPage()
{
    const std::wstring installPath = HXDownloaderModel::instance().getInstallPath();
    if (SkinUI::CControlUI* edit = control(L"pathedit")) {
        // The edit is written only when its text differs from the engine's path.
        if (installPath != edit->GetDisplayText().GetData()) {
            edit->SetDisplayText(installPath.c_str());
        }
    }
    setControlEnabled(L"installnowbtn", isLicenceAccepted());
    refreshStartPageLayout();
}

void HXDownloaderMainFrame::setProgressValue(const wchar_t* name, int value)
{
    if (SkinUI::CControlUI* found = control(name)) {
        if (auto* progress = static_cast<SkinUI::CProgressUI*>(found->LookupInterface(L"Progress"))) {
            progress->SetProgressValue(value);
        }
    }
}

void HXDownloaderMainFrame::createShadowFrame()
{
    if (outside().isWindows11() || shadowFrame != nullptr) {
        return;
    }
    auto* frame = new KQShadowBgFrame;
    // Set before the window is created because positionShadowFrame works through this member; the
    // failure branch below must therefore clear it again.
    shadowFrame = frame;
    frame->setCloseCallback([this, frame] {
        // Compared with the captured frame, so that the late close of an earlier frame cannot
        // clear the pointer to a newer one.
        if (shadowFrame == frame) {
            shadowFrame = nullptr;
        }
    });
    // Created without an owner on purpose: Windows keeps an owned window above its owner, and this
    // one has to lie behind the main window. The tool window style keeps it off the taskbar.
    if (frame->CreateSkinWindow(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW) == nullptr) {
        WRITE_LOG(L"shadow frame not created");
        shadowFrame = nullptr;
        return;
    }
    frame->CenterOnOwner();
    // At its place and size behind the main window before its first picture:
    // a layered picture is drawn whole again at every change of size.
    positionShadowFrame();
    frame->ShowOrHide(true, false);
    // Its first picture now, before the main window shows: a layered window
    // reaches the screen with its first picture, and Wine stacks a window
    // that arrives late above the main window it should lie behind.
    ::SendMessageW(frame->GetHWND(), WM_TIMER, SkinUI::CUIManager::kLayeredRepaintTimerId, 0);
}

void HXDownloaderMainFrame::positionShadowFrame()
{
    // Either window may not exist yet or no longer; there is then nothing to align.
    if (shadowFrame == nullptr || shadowFrame->GetHWND() == nullptr || GetHWND() == nullptr) {
        return;
    }
    RECT bounds = {};
    if (!::GetWindowRect(GetHWND(), &bounds)) {
        return;
    }
    // At 100% scaling, a main window at (100, 100) of 600 x 400 puts the shadow at (51, 59) with
    // 698 x 498. Passing the main window as the insert-after handle also places the shadow
    // directly below it in the stacking order.
    const int left = SkinUI::CUIManager::ScaleValue(kShadowLeft);
    const int top = SkinUI::CUIManager::ScaleValue(kShadowTop);
    const int growth = SkinUI::CUIManager::ScaleValue(kShadowGrowth);
    ::SetWindowPos(shadowFrame->GetHWND(), GetHWND(), bounds.left - left, bounds.top - top,
                   bounds.right - bounds.left + growth, bounds.bottom - bounds.top + growth,
                   SWP_NOACTIVATE | SWP_NOREDRAW);
}

void HXDownloaderMainFrame::showTo32PlayerFrame()
{
    if (to32Frame == nullptr) {
        auto* frame = new KQTo32PlayerFrame;
        frame->setCloseCallback([this] { onTo32PlayerClosed(); });
        if (frame->CreateSkinWindow(GetHWND(), L"", 0, 0) == nullptr) {
            WRITE_LOG(L"loading frame not created");
            return;
        }
        // Stored only after the window exists, so a failed creation leaves null and the next call
        // tries again. An open frame is simply shown again.
        to32Frame = frame;
        frame->CenterOnOwner();
    }
    to32Frame->ShowOrHide(true, true);
}

void HXDownloaderMainFrame::onTo32PlayerClosed()
{
    // The product kind changes before the refresh, since refreshTitleAndPath reads it to decide on
    // the "(64)" suffix.
    ConfigImp::getInstance()->productKind = kProductVantor5;
    HXDownloaderModel::instance().switchTo32Player();
    refreshTitleAndPath();
    // Lets the next showTo32PlayerFrame build a new frame instead of using the closed one.
    to32Frame = nullptr;
}

void HXDownloaderMainFrame::refreshTitleAndPath()
{
    setControlText(L"pathedit", HXDownloaderModel::instance().getInstallPath());
    std::wstring title = withDisplayVersion(lookupLanguageText("titlename"));
    if (ConfigImp::getInstance()->productKind == kProductVantor64) {
        title += L"(64)";
    }
    setControlText(L"titlename", title);
    // The tick writes the native title over this one within its period.
    startTitleTick();
}

void HXDownloaderMainFrame::startTitleTick()
{
    // Without the timer the title just keeps the text it has, so a log line is enough.
    if (!titleTick.start(kTitleTickMs, makeMemberFuncRunable(this, &HXDownloaderMainFrame::updateTitleTick))) {
        WRITE_LOG(L"title tick not started");
    }
}

void HXDownloaderMainFrame::updateTitleTick()
{
    // The version is read again at each tick, so one that arrives with the configuration appears
    // without any notification.
    setControlText(L"titlename", withDisplayVersion(kNativeTitle));
    // Once the configuration is in, the title is final: an idle window
    // wakes for nothing.
    if (outside().isConfigurationFetchOver()) {
        titleTick.stop();
    }
}
