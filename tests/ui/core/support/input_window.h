#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/manager/ui_tab_key_owner.h"

namespace testing_support {

// A control that also answers for its type name, counts its actions and may
// keep the Tab key: stands in for labels, edits and rich edits.
class KeyProbe : public ProbeControl, public SkinUI::IUITabKeyOwner {
public:
    explicit KeyProbe(const wchar_t* typeName = L"Button") : typeName_(typeName) {}
    const wchar_t* GetTypeName() const override { return typeName_.c_str(); }
    bool PerformAction() override
    {
        ++actions;
        return ProbeControl::PerformAction();
    }
    void* LookupInterface(const wchar_t* name) override;
    bool KeepsTabKey() const override { return keepsTab; }

    int actions = 0;
    bool keepsTab = false;

private:
    std::wstring typeName_;
};

// A real window with a grey root and a row of 60 x 50 controls, 10 px apart,
// laid out from x = 10, y = 30, placed away from the other test windows and
// titled uniquely so that X tools can find it.
class InputWindow {
public:
    InputWindow(int width, int height, const std::vector<KeyProbe*>& row);
    InputWindow(const InputWindow&) = delete;
    InputWindow& operator=(const InputWindow&) = delete;

    TestHostWindow& host() { return host_; }
    SkinUI::CUIManager& manager() { return host_.manager(); }
    const std::wstring& title() const { return title_; }
    std::string Title() const { return std::string(title_.begin(), title_.end()); }
    // Paints twice: the first paint lays the tree out, the second moves the
    // pending focus onto the first tab stop.
    void Settle();
    void Pump(DWORD ms) { host_.PumpFor(ms); }
    // The screen point of a client point.
    POINT Screen(int x, int y) const;
    // The centre of the control, in client coordinates.
    static POINT Centre(const SkinUI::CControlUI* control);

    ProbeContainer* root = nullptr;
    std::vector<KeyProbe*> controls;
    NotificationLog log;

private:
    bool LayOut(void*);

    TestHostWindow host_;
    std::wstring title_;
};

// The tooltip window a manager made for its window, or null.
HWND TooltipOf(HWND owner);

}  // namespace testing_support
