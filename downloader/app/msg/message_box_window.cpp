/*
 * Builds and runs message box popups over an owner window. showMessageBox creates the window,
 * centres it, queues it for its turn over the owner and returns the interface through which it is
 * filled. A click on a bottom button hides the box, gives up the turn and runs the button's action
 * before the window is asked to close; the title-bar button and the system's close share
 * takeCloseRoad. The box owns itself: it is deleted once its window is destroyed and the outermost
 * HandleMessage has returned, so a pointer to it is good only as long as the window.
 */
#include "downloader/app/msg/message_box_window.h"

#include <set>

#include "downloader/app/msg/box_registry.h"
#include "downloader/app/msg/selection_ui.h"
#include "ui/controls/option/option_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/render/ui_render.h"
#include "ui/core/window/ui_os_version.h"

namespace msg {
namespace {

constexpr wchar_t kRootLayout[] = L"rootLayout";
constexpr wchar_t kTitleLabel[] = L"titlelabel";
constexpr wchar_t kIconImage[] = L"msgiconimage";
constexpr wchar_t kContentLabel[] = L"descriptlabel";
constexpr wchar_t kButtonBar[] = L"bottombar";
constexpr wchar_t kNoMorePromptOption[] = L"noMorePromptOpt";
constexpr wchar_t kLinkButton[] = L"linkBtn";
constexpr wchar_t kCloseButton[] = L"closebtn";

// WM_CLOSE's code when the system asks (Alt+F4, the system menu); the box's
// own roads close with 1.
constexpr WPARAM kSystemCloseCode = 0;

constexpr wchar_t kBoxFontFace[] = L"微软雅黑";
// Wrap width before scaling; setIcon gives the label the same 340 when there is no icon.
constexpr int kContentWidth = 340;
constexpr int kContentFontId = 1;
constexpr int kLineHeight = 20;
constexpr int kRootHeightWithoutLines = 164;
constexpr int kWindowHeightWindows11 = 184;  // no shadow margin there
constexpr int kWindowHeight = 220;

// The boxes alive, so that a window creation that failed (and may already
// have deleted its box) is told from one that left the box behind.
std::set<const MessageBoxWindow*>& liveBoxes()
{
    static std::set<const MessageBoxWindow*> boxes;
    return boxes;
}

// Multiplies by the scale factor and drops the fraction: at 1.5, 20 becomes 30. With scaling off
// the value comes back unchanged.
int scaledDown(int value)
{
    if (!SkinUI::CUIManager::IsScalingEnabled()) {
        return value;
    }
    return static_cast<int>(value * SkinUI::CUIManager::ScaleFactor());
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(HWND owner, const wchar_t* layoutFileName)
    : owner_(owner), layoutFileName_(layoutFileName != nullptr ? layoutFileName : L"")
{
    liveBoxes().insert(this);
}

MessageBoxWindow::~MessageBoxWindow()
{
    liveBoxes().erase(this);
    unregisterBoxText(content_);
}

const wchar_t* MessageBoxWindow::GetRegisteredClassName() const { return L"MessageBoxWindow"; }

// These styles repaint the whole window when its size changes, as it does in growForLines.
UINT MessageBoxWindow::GetClassStyleBits() const { return CS_VREDRAW | CS_HREDRAW; }

LRESULT MessageBoxWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handling one message can send another to the same window, hence a count. If the window is
    // destroyed at depth 2, the inner call only brings the count to 1; the outer one brings it to
    // 0 and deletes the box. The result sits in a local because no member may be read after that.
    ++messageDepth_;
    const LRESULT result = WindowImplBase::HandleMessage(message, wParam, lParam);
    if (--messageDepth_ == 0 && deleteWhenUnwound_) {
        delete this;
    }
    return result;
}

void MessageBoxWindow::AfterWindowDestroyed(HWND window)
{
    // The base class runs first, while the object still exists. The direct delete below serves a
    // window destroyed outside HandleMessage.
    WindowImplBase::AfterWindowDestroyed(window);
    if (messageDepth_ > 0) {
        deleteWhenUnwound_ = true;
        return;
    }
    delete this;
}

void MessageBoxWindow::InitWindow()
{
    manager_.ChangeDefaultFont(kBoxFontFace, 12, false, false, false, true);
    constexpr int kSizes[] = {12, 14, 16, 18};
    for (int id = 0; id < 4; ++id) {
        // Id 1, size 14, is the font setContent measures with and the buttons select, so ids and
        // sizes must stay in step.
        manager_.RegisterFont(id, kBoxFontFace, kSizes[id], false, false, false, true);
    }
}

const wchar_t* MessageBoxWindow::GetLayoutFolder() const { return L""; }

const wchar_t* MessageBoxWindow::GetLayoutFileName() const { return layoutFileName_.GetData(); }

LRESULT MessageBoxWindow::HandleDefaultKey(UINT) { return 0; }

LRESULT MessageBoxWindow::HandleClose(UINT, WPARAM wParam, LPARAM, bool& handled)
{
    // The system's close is consumed here and replaced by PostClose(1). That second close carries
    // a non-zero code, skips this branch and is left to the framework, so the callbacks do not run
    // twice.
    if (wParam == kSystemCloseCode) {
        takeCloseRoad();
        if (!windowGone()) {
            PostClose(1);
        }
        handled = true;
        return 0;
    }
    // Does nothing when the box has already left its turn, as after takeCloseRoad or a button
    // click.
    turn_.leave();
    handled = false;
    return 0;
}

void MessageBoxWindow::takeCloseRoad()
{
    // Hidden first, because leaving the turn may at once show the next waiting box or activate the
    // owner.
    hideWithoutActivating();
    turn_.leave();
    notifyNoMorePrompt();
    if (closeCallback_) {
        // Run from a copy, so the function stays whole even if it replaces the callback or ends
        // this box.
        const std::function<void()> onClose = closeCallback_;
        onClose();
    }
}

void MessageBoxWindow::hideWithoutActivating()
{
    ::SetWindowPos(GetHWND(), nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void MessageBoxWindow::showInTurn() { turn_.join(owner_, GetHWND()); }

void MessageBoxWindow::ReceiveNotification(SkinUI::UINotifyRecord& record)
{
    if (record.type == L"click" && record.sender != nullptr) {
        // A callback may destroy the window (closing the owner destroys its
        // popups); nothing of it is touched after that.
        const SkinUI::CUIString name = record.sender->GetControlName();
        if (name == kCloseButton) {
            // There is no PostClose on this branch: unless the callback destroyed the window, the
            // click goes on to the base class below.
            takeCloseRoad();
        } else if (name == kLinkButton) {
            // The box stays, and so does its hold on the owner.
            if (linkCallback_) {
                const std::function<void()> onLink = linkCallback_;
                onLink();
            }
        } else if (auto* selection =
                       static_cast<CSelectionUI*>(record.sender->LookupInterface(CSelectionUI::kInterfaceName))) {
            // The turn is given up before the action runs, so a box the action opens over the same
            // owner can show at once if no other is waiting. A button without an action just
            // closes the box.
            hideWithoutActivating();
            turn_.leave();
            notifyNoMorePrompt();
            const std::function<void()> onClick = selection->descriptor().onClick;
            if (onClick) {
                onClick();
            }
            if (windowGone()) {
                return;
            }
            PostClose(1);
        }
        if (windowGone()) {
            return;
        }
    }
    WindowImplBase::ReceiveNotification(record);
}

void MessageBoxWindow::notifyNoMorePrompt()
{
    // Reached from the close road and from bottom-button clicks, but not from the link, which
    // leaves the box open.
    if (!noMorePrompt_ || !noMorePromptCallback_) {
        return;
    }
    auto* option = static_cast<SkinUI::COptionUI*>(manager_.ControlByName(kNoMorePromptOption));
    if (option != nullptr) {
        const std::function<void(bool)> onNoMorePrompt = noMorePromptCallback_;
        onNoMorePrompt(option->IsChosen());
    }
}

void MessageBoxWindow::setIcon(const std::wstring& imagePath)
{
    if (imagePath.empty()) {
        if (SkinUI::CControlUI* icon = manager_.ControlByName(kIconImage)) {
            icon->SetShown(false);
        }
        if (SkinUI::CControlUI* content = manager_.ControlByName(kContentLabel)) {
            content->ApplyAttribute(L"width", L"340");
        }
    } else if (SkinUI::CControlUI* icon = manager_.ControlByName(kIconImage)) {
        icon->ApplyAttribute(L"bkimage", imagePath.c_str());
    }
}

void MessageBoxWindow::setTitle(const std::wstring& text)
{
    if (SkinUI::CControlUI* title = manager_.ControlByName(kTitleLabel)) {
        title->SetDisplayText(text.c_str());
    }
}

void MessageBoxWindow::showContentText(const std::wstring& text)
{
    if (SkinUI::CControlUI* content = manager_.ControlByName(kContentLabel)) {
        content->ApplyAttribute(L"align", L"center");
        content->ApplyAttribute(L"valign", L"vcenter");
        content->ApplyAttribute(L"multiline", L"true");
        content->ApplyAttribute(L"showhtml", L"true");
        content->SetDisplayText(text.c_str());
    }
    // Kept even when the layout has no content label, since the destructor hands this text to
    // unregisterBoxText.
    content_ = text;
}

void MessageBoxWindow::setContent(const std::wstring& text)
{
    showContentText(text);
    int wrapWidth = kContentWidth;
    int fontId = kContentFontId;
    if (SkinUI::CUIManager::IsScalingEnabled()) {
        // The text is measured in the scaled font, so the wrap width must scale too: at 1.5, 340
        // becomes 510.
        wrapWidth = static_cast<int>(kContentWidth * SkinUI::CUIManager::ScaleFactor());
        fontId += SkinUI::CUIManager::ScaledFontOffset();
    }
    const SIZE extent = SkinUI::CUIRender::MeasureText(manager_.DeviceContext(), &manager_, text.c_str(), fontId);
    // Estimates lines from the total width: 700 against 340 gives 2 + 1 = 3, and exactly 340
    // already counts as 2.
    const int lines = extent.cx / wrapWidth + 1;
    if (lines > 1) {
        RECT window = {};
        ::GetWindowRect(GetHWND(), &window);
        // The extra is added to the window's present height, whereas setContentLines computes from
        // a fixed base.
        growForLines(window.bottom - window.top + scaledDown(kLineHeight * (lines - 1)), lines);
    }
}

void MessageBoxWindow::setContentLines(const std::wstring& text, int lines)
{
    showContentText(text);
    // The caller's count replaces measuring. Unscaled, 3 lines give 184 + 40 = 224 on Windows 11
    // and 220 + 40 = 260 elsewhere; a count of 1 or less leaves the size alone.
    if (lines > 1) {
        const int base = SkinUI::CUIOsVersion::Instance().IsWindows11() ? kWindowHeightWindows11 : kWindowHeight;
        growForLines(scaledDown(base + kLineHeight * (lines - 1)), lines);
    }
}

void MessageBoxWindow::growForLines(int windowHeight, int lines)
{
    RECT window = {};
    ::GetWindowRect(GetHWND(), &window);
    ::SetWindowPos(GetHWND(), nullptr, 0, 0, window.right - window.left, windowHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (SkinUI::CControlUI* root = manager_.ControlByName(kRootLayout)) {
        // Here the first line counts as well: 3 lines give 164 + 60 = 224.
        root->SetFixedCy(kRootHeightWithoutLines + kLineHeight * lines);
    }
}

void MessageBoxWindow::setCloseCallback(std::function<void()> onClose) { closeCallback_ = std::move(onClose); }

void MessageBoxWindow::insertButton(SkinUI::CControlUI* button)
{
    SkinUI::CControlUI* bar = manager_.ControlByName(kButtonBar);
    auto* container = bar != nullptr ? static_cast<SkinUI::IContainerUI*>(bar->LookupInterface(L"IContainer")) : nullptr;
    // Inserting before the bar's last child keeps that child at the end and the buttons in the
    // order they were added. A button that finds no place is disposed of here, as nothing else
    // holds it.
    if (container == nullptr || !container->InsertChildAt(button, container->GetChildCount() - 1)) {
        button->Dispose();
    }
}

void MessageBoxWindow::addButton(const MessageBoxButton& button) { insertButton(new CSelectionUI(button)); }

void MessageBoxWindow::addRemoteButton(const MessageBoxButton& button) { insertButton(new CSelectionUIRemote(button)); }

void MessageBoxWindow::setNoMorePromptCallback(std::function<void(bool)> onNoMorePrompt)
{
    noMorePrompt_ = true;
    noMorePromptCallback_ = std::move(onNoMorePrompt);
    if (SkinUI::CControlUI* option = manager_.ControlByName(kNoMorePromptOption)) {
        option->SetShown(true);
    }
}

void MessageBoxWindow::setLink(int x, int y, int width, int height, std::function<void()> onLink)
{
    if (SkinUI::CControlUI* link = manager_.ControlByName(kLinkButton)) {
        // Size becomes edges: x 10 with width 100 gives a right edge of 110.
        link->SetBounds(RECT{x, y, x + width, y + height});
        link->SetShown(true);
    }
    linkCallback_ = std::move(onLink);
}

MessageBoxWindow* createMessageBoxWindow(HWND owner, const wchar_t* layoutFileName)
{
    SkinUI::RegisterStandardControls();
    auto* box = new MessageBoxWindow(owner, layoutFileName);
    if (box->CreateSkinWindow(owner, L"", WS_POPUP | WS_BORDER | WS_SYSMENU, WS_EX_TOOLWINDOW) == nullptr) {
        // A window that got as far as its creation message was destroyed and
        // took the box with it.
        if (liveBoxes().count(box) != 0) {
            // Only the pointer's value was looked up, as the box might be gone; one still listed
            // has to be freed here.
            delete box;
        }
        return nullptr;
    }
    return box;
}

MessageBoxWindow* findMessageBoxWindow(HWND window)
{
    for (const MessageBoxWindow* box : liveBoxes()) {
        // A box without a window has a null handle too, so a null argument must not match it.
        if (window != nullptr && box->GetHWND() == window) {
            return const_cast<MessageBoxWindow*>(box);
        }
    }
    return nullptr;
}

IMessageBox* showMessageBox(const wchar_t* layoutFileName, HWND owner)
{
    MessageBoxWindow* box = createMessageBoxWindow(owner, layoutFileName);
    if (box == nullptr) {
        return nullptr;
    }
    // Centred before it is shown and before it has text; later growth keeps the top-left corner.
    box->CenterOnOwner();
    box->showInTurn();
    return box;
}

}  // namespace msg
