#pragma once

#include <string>
#include <vector>

#include "ui/core/control/control_ui.h"
#include "ui/core/window/window_impl_base.h"

namespace testing_support {

// A control of type "Button" that raises "click" when the left button is
// released over it, as the controls library's buttons do.
class ClickableProbe : public SkinUI::CControlUI {
public:
    const wchar_t* GetTypeName() const override { return L"Button"; }
    void HandleEvent(SkinUI::UIEventRecord& event) override;
};

// A skinned window over a layout file (or markup), with its own notification
// map: "click" of "okbtn" and every "scroll" land in its handlers; every other
// click reaches the base window's standard buttons. Makes "TestButton"
// elements through its builder callback.
class SampleSkinWindow : public SkinUI::WindowImplBase {
public:
    explicit SampleSkinWindow(std::wstring layout) : layout_(std::move(layout)) {}

    const wchar_t* GetRegisteredClassName() const override { return L"VantorSampleSkinWindow"; }
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return layout_.c_str(); }
    const SkinUI::UINotifyMap* GetNotifyMapTable() const override;
    SkinUI::CControlUI* CreateControl(const wchar_t* tag) override;
    void InitWindow() override { initialised = true; }
    LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void AfterWindowDestroyed(HWND window) override;

    void OnOk(SkinUI::UINotifyRecord& record);
    void OnScroll(WPARAM wParam, LPARAM lParam);

    bool initialised = false;
    bool destroyed = false;
    std::vector<std::wstring> handled;  // "ok", "scroll"
    std::vector<WPARAM> closeCodes;

private:
    std::wstring layout_;
};

// Loads the sample skin archive (made with 7z when the tests are built)
// through the archive extractor into the skin's in-memory files, once.
bool LoadSampleSkinArchive();

}  // namespace testing_support
