/*
 * Turns keys and wheel turns into scrolling, tracks the focus and passes other events to
 * CControlUI. A case that returns has consumed the event; one that breaks goes on to the base
 * handler at the end. A bar counts only when it exists, is shown and is usable, and the vertical
 * one is normally preferred.
 */
#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

bool IsActiveBar(const CScrollBarUI* bar) { return bar != nullptr && bar->IsShown() && bar->IsUsable(); }

// The scrolling keys, in the order of the operations they call.
enum class ScrollKey { PageBack, PageForward, End, Home, LineBack, LineForward, None };

ScrollKey ScrollKeyOf(WPARAM key)
{
    switch (key) {
    case VK_PRIOR:
        return ScrollKey::PageBack;
    case VK_NEXT:
        return ScrollKey::PageForward;
    case VK_END:
        return ScrollKey::End;
    case VK_HOME:
        return ScrollKey::Home;
    case VK_UP:
        return ScrollKey::LineBack;
    case VK_DOWN:
        return ScrollKey::LineForward;
    default:
        return ScrollKey::None;
    }
}

}  // namespace

void CContainerUI::HandleEvent(UIEventRecord& event)
{
    // With the mouse disabled the parent handles the mouse event in the container's place, and the
    // base handler does so when there is no parent.
    if (!mouseEnabled_ && IsMouseEvent(event.type)) {
        if (parent_ != nullptr) {
            parent_->HandleEvent(event);
        } else {
            CControlUI::HandleEvent(event);
        }
        return;
    }
    switch (event.type) {
    case kUIEventKeyDown: {
        const ScrollKey key = ScrollKeyOf(event.wParam);
        if (!keyboardEnabled_ || !enabled_ || key == ScrollKey::None) {
            break;
        }
        using Step = void (CContainerUI::*)();
        static const Step kVertical[] = {&CContainerUI::ScrollPageUp,  &CContainerUI::ScrollPageDown,
                                         &CContainerUI::ScrollToBottom, &CContainerUI::ScrollToTop,
                                         &CContainerUI::ScrollLineUp,  &CContainerUI::ScrollLineDown};
        static const Step kHorizontal[] = {&CContainerUI::ScrollPageLeft,   &CContainerUI::ScrollPageRight,
                                           &CContainerUI::ScrollToRightEnd, &CContainerUI::ScrollToLeftEnd,
                                           &CContainerUI::ScrollLineLeft,   &CContainerUI::ScrollLineRight};
        // The order of ScrollKey is the index into both tables, so the three must change together;
        // None has already left above and never gets here.
        const int index = static_cast<int>(key);
        if (IsActiveBar(verticalScrollBar_)) {
            (this->*kVertical[index])();
            return;
        }
        // Without an active vertical bar the same keys work sideways: Page Up scrolls one page
        // left.
        if (IsActiveBar(horizontalScrollBar_)) {
            (this->*kHorizontal[index])();
            return;
        }
        break;
    }
    case kUIEventScrollWheel: {
        // A low word of 0 means up and 1 down; any other value is left to the base class.
        const WORD direction = LOWORD(event.wParam);
        if (direction > 1) {
            break;
        }
        const bool down = direction == 1;
        // Pointing at the active horizontal bar makes the wheel scroll sideways even when the
        // vertical bar is active too.
        const bool overHorizontal =
            IsActiveBar(horizontalScrollBar_) && PtInRect(&horizontalScrollBar_->GetBounds(), event.mousePoint);
        if (!overHorizontal && IsActiveBar(verticalScrollBar_)) {
            down ? ScrollLineDown() : ScrollLineUp();
            return;
        }
        if (IsActiveBar(horizontalScrollBar_)) {
            down ? ScrollLineRight() : ScrollLineLeft();
            return;
        }
        break;
    }
    case kUIEventKillFocus:
        // Focus events end here and do not reach CControlUI::HandleEvent.
        focused_ = false;
        return;
    case kUIEventSetFocus:
        focused_ = true;
        return;
    default:
        break;
    }
    CControlUI::HandleEvent(event);
}

}  // namespace SkinUI
