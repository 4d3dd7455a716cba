#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace testing_support {

// A control whose protected state the tests read directly.
class ProbeControl : public SkinUI::CControlUI {
public:
    using CControlUI::backColor_;
    using CControlUI::backColor2_;
    using CControlUI::backColor3_;
    using CControlUI::borderColor_;
    using CControlUI::focusBorderColor_;
    using CControlUI::borderSizes_;
    using CControlUI::borderRound_;
    using CControlUI::borderStyle_;
    using CControlUI::colorHsl_;
    using CControlUI::extraAttributes_;
    using CControlUI::needsRelayout_;
    using CControlUI::paintRect_;
    using CControlUI::focused_;
    using CControlUI::virtualWindowName_;

    // Counts the events that reach HandleEvent of this control.
    void HandleEvent(SkinUI::UIEventRecord& event) override;
    UINT GetBehaviorFlags() const override { return tabStop ? static_cast<UINT>(SkinUI::kUIBehaviorTabStop) : 0u; }

    std::vector<int> handledEvents;
    bool tabStop = false;
};

// The smallest container: children laid over the tree search, attachment,
// painting and disposal, in order. Owns its children.
class ProbeContainer : public ProbeControl {
public:
    ~ProbeContainer() override;
    void Add(SkinUI::CControlUI* child);
    void AttachManager(SkinUI::CUIManager* manager, SkinUI::CControlUI* parent, bool initialize = true) override;
    SkinUI::CControlUI* LocateControl(SkinUI::UIControlVisitor visitor, void* data, UINT flags) override;
    bool PaintWithin(HDC dc, const RECT& dirty, SkinUI::CControlUI* stopControl) override;

    std::vector<SkinUI::CControlUI*> children;
};

// Records every notification it receives, in order.
class NotificationLog : public SkinUI::INotifyUI {
public:
    struct Entry {
        std::wstring type;
        SkinUI::CControlUI* sender;
        WPARAM wParam;
        LPARAM lParam;
        std::wstring virtualWindow;
    };
    void ReceiveNotification(SkinUI::UINotifyRecord& notification) override;
    std::vector<std::wstring> Types() const;

    std::vector<Entry> entries;
};

// Counts the destruction of the controls it watches: delayed clean-up
// destroys them only after the message that queued them. Delegates cannot be
// taken back, so the watch must outlive what it watches (a test declares it
// before its window).
class DestroyWatch {
public:
    DestroyWatch() = default;
    DestroyWatch(const DestroyWatch&) = delete;
    DestroyWatch& operator=(const DestroyWatch&) = delete;

    void Watch(SkinUI::CControlUI* control);

    int destroyed = 0;

private:
    bool OnDestroyed(void*);
};

// A control that is always disposed, even when a test fails.
template <typename T>
struct DisposeOnExit {
    explicit DisposeOnExit(T* control) : control(control) {}
    ~DisposeOnExit() { if (control != nullptr) control->Dispose(); }
    DisposeOnExit(const DisposeOnExit&) = delete;
    DisposeOnExit& operator=(const DisposeOnExit&) = delete;
    T* operator->() const { return control; }
    T* get() const { return control; }
    T* control;
};

}  // namespace testing_support
