/*
 * Handles the clicks and edits of the downloader's main window: choosing the install folder,
 * starting the installation, closing, and opening links. The install path lives in
 * HXDownloaderModel. A valid typed path or a picked folder goes through changePathClac, which
 * applies it first and only then may advise another drive. An invalid typed path is stored as
 * well, so the install button checks the path again before it shows the install page and starts
 * the download. Message boxes do not block here, so the user's answer continues in a callback
 * after the handler has returned.
 */
#include "downloader/app/main/hx_downloader_main_frame.h"

#include "downloader/app/boxes/downloader_box.h"
#include "downloader/app/main/install_path_rules.h"
#include "downloader/app/main/main_frame_links.h"
#include "downloader/app/main/main_frame_outside.h"
#include "downloader/app/msg/message_box_functions.h"
#include "downloader/engine/config/config_imp.h"
#include "downloader/engine/config/service_hosts.h"
#include "downloader/engine/model/hx_downloader_model.h"
#include "ui/controls/button/button_ui.h"
#include "ui/core/control/control_ui.h"
#include "utility/disk/disk_drives.h"
#include "utility/disk/install_path.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"
#include "utility/strings/code_page.h"
#include "utility/strings/ustring.h"

namespace {

constexpr wchar_t kPromptTitle[] = L"提示";
constexpr wchar_t kAdviceTitle[] = L"安装建议";
constexpr wchar_t kNoThanks[] = L"不，谢谢";
constexpr wchar_t kYes[] = L"好的";
constexpr wchar_t kFolderPreselected[] = L"C:";
// The <n> splits the message into two lines, the count given to setContentLines below. Rewording
// it can shift the link text away from kCloudLinkRect.
constexpr wchar_t kNotEnoughSpaceText[] =
    L"该目录可用空间不足4G，模拟器可能运行异常。<n>请清理空间后重试，或者 <c #6666FF>下载云游戏版本<c>";
// Where the cloud-gaming link lies over the message of the space prompt.
constexpr RECT kCloudLinkRect = {228, 56, 228 + 100, 56 + 24};

// Reports a refusal under failure_reason. Both path checks send path_error, so the event does not
// tell an unusable folder from one the code page cannot spell.
void reportInstallRefused(MainFrameOutside& outside, const wchar_t* reason)
{
    outside.reportEvent(L"downloader_start_install_fail", {{"failure_reason", reason}});
}

}  // namespace

void HXDownloaderMainFrame::onInstallNowClicked(SkinUI::UINotifyRecord&)
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    // Checked before the start event is sent, so an unusable path ends here with neither a start
    // nor a failure event.
    if (!startpage::isUsableInstallPath(model.getInstallPath(), outside().storageProbe())) {
        msg::showNoticeBox(GetHWND(), msg::makeConfirmButton(nullptr), lookupLanguageText("prompt"),
                           L"当前安装路径不可用，请重新选择安装路径");
        return;
    }
    outside().reportEvent(L"downloader_start_install", {});
    if (!checkInstallConditions()) {
        return;
    }
    // Reached only when every condition holds; a refusal above leaves the page and the custom
    // install view as they were.
    customInstallOpen = false;
    showPage(kPageInstall);
    outside().startPackageDownload();
}

// Runs the checks in order and stops at the first that fails, so the user sees one message at a
// time. A refused licence sends no failure event, while the path and space refusals do.
bool HXDownloaderMainFrame::checkInstallConditions()
{
    if (!isLicenceAccepted()) {
        msg::showNoticeBox(GetHWND(), msg::makeConfirmButton(nullptr), lookupLanguageText("MsgBox_error"),
                           lookupLanguageText("MsgBox_accept_protocol"));
        return false;
    }
    const std::wstring installPath = HXDownloaderModel::instance().getInstallPath();
    const helper::disk::IStorageProbe& probe = outside().storageProbe();
    // Tested here too, although onInstallNowClicked has done so, so that this method's true result
    // stands on its own; this test also reports the failure.
    if (!startpage::isUsableInstallPath(installPath, probe)) {
        msg::showNoticeBox(GetHWND(), msg::makeConfirmButton(nullptr), lookupLanguageText("MsgBox_error"),
                           lookupLanguageText("MsgBox_error_path"));
        reportInstallRefused(outside(), L"path_error");
        return false;
    }
    // The package's hand-over file and the emulator's settings name the
    // folder in the system's ANSI code page; a folder it cannot spell would
    // install an emulator without its settings.
    if (!utility::ustring::ansiCodePageHolds(installPath)) {
        msg::showNoticeBox(GetHWND(), msg::makeConfirmButton(nullptr), lookupLanguageText("MsgBox_error"),
                           lookupLanguageText("MsgBox_path_codepage"));
        reportInstallRefused(outside(), L"path_error");
        return false;
    }
    // A folder that already holds hxplayer.exe skips the space check. The file name is appended
    // without a separator, so the player is found only if the path ends with one.
    if (!utility::ufile::isExist(installPath + L"hxplayer.exe") &&
        helper::disk::getFreeSpaceMB(installPath, probe) < kMinInstallSpaceMB) {
        msg::IMessageBox* box = msg::showPromptBox(GetHWND(), msg::MessageBoxButton(kYes, nullptr, true),
                                                   kPromptTitle, kNotEnoughSpaceText);
        // Null while the same prompt is still open, or when its window could not be made. The
        // refusal is reported and returned either way.
        if (box != nullptr) {
            // setLink takes a size, not the far corner: 328 - 228 gives a width of 100, and 80 -
            // 56 a height of 24.
            box->setLink(kCloudLinkRect.left, kCloudLinkRect.top, kCloudLinkRect.right - kCloudLinkRect.left,
                         kCloudLinkRect.bottom - kCloudLinkRect.top, [this] {
                             outside().openUrl(engine::serviceUrl(engine::ServiceHost::Download,
                                                                  mainframe_links::kCloudGamingInstallerPath));
                             hideAndClose();
                         });
            // Sets the same text again, now with its line count, in place of the plain content
            // that showPromptBox has set.
            box->setContentLines(kNotEnoughSpaceText, 2);
        }
        reportInstallRefused(outside(), L"space_notEnough");
        return false;
    }
    return true;
}

void HXDownloaderMainFrame::onCustomInstallClicked(SkinUI::UINotifyRecord&) { setCustomInstallOpen(true); }

void HXDownloaderMainFrame::onBackClicked(SkinUI::UINotifyRecord&) { setCustomInstallOpen(false); }

void HXDownloaderMainFrame::setCustomInstallOpen(bool open)
{
    // The link just clicked, which is the one about to be hidden: userdefinitionBtn when the view
    // opens, backBtn when it closes. Its focus state must be read before the layout is refreshed.
    SkinUI::CControlUI* link = control(open ? L"userdefinitionBtn" : L"backBtn");
    auto* pressed = link != nullptr ? static_cast<SkinUI::CButtonUI*>(link->LookupInterface(L"Button")) : nullptr;
    // Hiding the pressed link drops the focus; left so, the next Tab would
    // start again at the title bar.
    const bool keyboardFocus = pressed != nullptr && pressed->ShowsFocusRing();
    customInstallOpen = open;
    refreshStartPageLayout();
    // Passes the focus to the opposite link, and only if the clicked one showed the focus ring.
    if (keyboardFocus) {
        if (SkinUI::CControlUI* replacement = control(open ? L"backBtn" : L"userdefinitionBtn")) {
            replacement->TakeFocus();
        }
    }
}

void HXDownloaderMainFrame::onConfirmLicenceClicked(SkinUI::UINotifyRecord&) { showPage(kPageStart); }

void HXDownloaderMainFrame::onLicenceOptionChanged(SkinUI::UINotifyRecord&) { showStartPage(); }

void HXDownloaderMainFrame::onPathEditKillFocus(SkinUI::UINotifyRecord&)
{
    SkinUI::CControlUI* edit = control(L"pathedit");
    if (edit == nullptr) {
        return;
    }
    const std::wstring typed = edit->GetDisplayText().GetData();
    // Only a valid path goes on to have its product folder derived and a drive advised.
    if (helper::disk::isValidPath(typed, outside().storageProbe())) {
        changePathClac(true, typed);
    } else {
        // Kept as typed: the install button refuses it.
        HXDownloaderModel::instance().setInstallPath(typed);
    }
}

void HXDownloaderMainFrame::onBrowseClicked(SkinUI::UINotifyRecord&)
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    const std::wstring shortcutPlayer = model.getShortcutPlayerPath();
    // Asks first only when the current install path is the one the player's shortcut points to,
    // since leaving that folder cuts the user off from existing data. Without such a player the
    // folder picker opens at once.
    if (shortcutPlayer.empty() || shortcutPlayer != model.getInstallPath()) {
        chooseInstallFolder();
        return;
    }
    msg::showChoiceBox(GetHWND(), msg::MessageBoxButton(L"取消", nullptr, true),
                       msg::MessageBoxButton(L"确定", [this] { chooseInstallFolder(); }, false), L"", kPromptTitle,
                       L"检测到已安装模拟器，更改路径将无法读取已有数据。确定更改吗？");
}

void HXDownloaderMainFrame::chooseInstallFolder()
{
    std::wstring folder;
    // The picker is given C: to start from, whatever the current path is. If it returns false, the
    // install path stays untouched.
    if (outside().pickFolder(GetHWND(), lookupLanguageText("Label_choice_path"), kFolderPreselected, folder)) {
        changePathClac(false, folder);
    }
}

// Turns a folder into the install path, stores it in the model and shows it in the edit box. The
// Yes buttons of the drive advice call this directly rather than changePathClac, so accepting
// advice does not set off another round of it.
void HXDownloaderMainFrame::applyChosenPath(const std::wstring& folder)
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    if (folder == model.getInstallPath()) {
        return;
    }
    const ConfigImp* config = ConfigImp::getInstance();
    const startpage::ProductFolderNames names = {config->getInstallSubFolder(), config->getProductName(),
                                                 config->getProductFolderName()};
    std::wstring path = startpage::installFolderFor(folder, names);
    // Only a valid path is normalized. An invalid one is still stored and shown, and is left for
    // the install button to refuse.
    if (helper::disk::isValidPath(path, outside().storageProbe())) {
        normalizeInstallPath(path);
    }
    model.setInstallPath(path);
    setControlText(L"pathedit", path);
    showStartPage();
}

// Applies a new folder and then advises on its drive. The folder is in force before any advice box
// opens, so ignoring the advice keeps the user's choice.
void HXDownloaderMainFrame::changePathClac(bool typed, const std::wstring& path)
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    // Must be read before applyChosenPath, which overwrites the model's path; the advice compares
    // the new choice with this old one.
    const std::wstring oldPath = model.getInstallPath();
    if (startpage::currentPathCovers(oldPath, path, outside().storageProbe())) {
        return;
    }
    applyChosenPath(path);

    // The advice judges the folder as the user gave it, not the install folder that
    // applyChosenPath derived from it.
    startpage::DriveAdviceInputs inputs;
    inputs.typed = typed;
    inputs.path = path;
    inputs.oldInstallPath = oldPath;
    inputs.bestDrive = outside().bestDrive(inputs.bestDriveSsd);
    const startpage::DriveAdvice advice = startpage::adviseDrive(inputs, outside().storageProbe());
    switch (advice.kind) {
    case startpage::DriveAdviceKind::kNone:
        break;
    case startpage::DriveAdviceKind::kSameDrive:
        WRITE_LOG(L"same path ");
        break;
    case startpage::DriveAdviceKind::kSameBestDrive:
        WRITE_LOG(L"same best path");
        break;
    case startpage::DriveAdviceKind::kSolidState: {
        // Declining leaves only the space advice to follow.
        auto decline = [this, path] { changePathClac(true, path); };
        // Copied for the callback, which runs after this function and its advice object are gone.
        const std::wstring target = advice.target;
        // The close button gets the same action as No, so closing the box counts as declining.
        msg::showChoiceBoxWithClose(GetHWND(), msg::MessageBoxButton(kNoThanks, decline, false),
                                    msg::MessageBoxButton(kYes, [this, target] { applyChosenPath(target); }, true),
                                    L"", kAdviceTitle, startpage::solidStateAdviceText(path, advice.target), decline);
        break;
    }
    case startpage::DriveAdviceKind::kMoreSpace: {
        WRITE_LOG(L"left 17G");
        const std::wstring target = advice.target;
        // Declining needs no action, because the chosen folder has already been applied.
        msg::showChoiceBoxWithClose(GetHWND(), msg::MessageBoxButton(kNoThanks, nullptr, false),
                                    msg::MessageBoxButton(kYes, [this, target] { applyChosenPath(target); }, true),
                                    L"", kAdviceTitle, startpage::moreSpaceAdviceText(advice.target), nullptr);
        break;
    }
    }
}

void HXDownloaderMainFrame::onCloseClicked(SkinUI::UINotifyRecord&) { handleCloseRequest(); }

// Decides what a close request means in the present state. The timed-out case must be tested
// before the plain installing case, which would otherwise catch it and leave the user no way to
// quit a slow installation.
void HXDownloaderMainFrame::handleCloseRequest()
{
    HXDownloaderModel& model = HXDownloaderModel::instance();
    const bool installing = model.getState() == kModelInstalling;
    if (installing && model.isInstallTimedOut()) {
        msg::showChoiceBox(GetHWND(), msg::MessageBoxButton(L"退出安装",
                                                            [this] {
                                                                // The windows disappear at once, and the timeout is
                                                                // reported before the close is posted.
                                                                hideWindows();
                                                                HXDownloaderModel::instance().reportInstallTimeout();
                                                                PostClose(1);
                                                            },
                                                            false),
                           msg::MessageBoxButton(L"继续等待", nullptr, true), kPromptTitle,
                           L"磁盘速度较慢，安装要更长时间。确定退出吗？");
    } else if (installing) {
        // While the installation is within its time, the request is answered with a notice only,
        // and nothing is closed.
        msg::showNoticeBox(GetHWND(), msg::MessageBoxButton(kYes, nullptr, true), kPromptTitle,
                           L"正在安装，请不要退出<n><c 939395>因系统差异，可能耗时1-10分钟</c>");
    } else if (installPhaseEnded) {
        hideAndQuit();
    } else {
        DownloaderBox::showBox(this, static_cast<int>(model.getState()));
    }
}

void HXDownloaderMainFrame::onRunNowClicked(SkinUI::UINotifyRecord&)
{
    // The player is started first, because hideAndQuit ends the downloader.
    HXDownloaderModel::instance().runPlayerWithGame();
    hideAndQuit();
}

void HXDownloaderMainFrame::onRestartPcClicked(SkinUI::UINotifyRecord&) { outside().restartWindows(); }

// Shared by the link handlers, so that each opened address is also reported as a downloader_jump
// event. The report does not depend on whether the address could be opened.
void HXDownloaderMainFrame::openLink(const std::wstring& address)
{
    outside().openUrl(address);
    outside().reportEvent(L"downloader_jump", {{"link_address", address}});
}

void HXDownloaderMainFrame::onLicenceLinkClicked(SkinUI::UINotifyRecord&) { openLink(mainframe_links::kLicence); }

void HXDownloaderMainFrame::onQQGroupClicked(SkinUI::UINotifyRecord&) { openLink(mainframe_links::kCustomerService); }

void HXDownloaderMainFrame::onContactUsClicked(SkinUI::UINotifyRecord&)
{
    openLink(mainframe_links::kCustomerService);
}

void HXDownloaderMainFrame::onHomepageClicked(SkinUI::UINotifyRecord&)
{
    openLink(ConfigImp::getInstance()->getHomePageUrl());
}

void HXDownloaderMainFrame::onDownloadByBrowserClicked(SkinUI::UINotifyRecord&)
{
    openLink(HXDownloaderModel::instance().getBrowserDownloadUrl());
}
