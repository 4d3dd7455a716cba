#pragma once

#include <functional>

#include "ui/core/window/window_impl_base.h"

// The layered, never activated window behind the main window that draws its
// soft drop shadow. Lives on the heap and deletes itself once its window is
// destroyed, after telling its owner through the close callback.
class KQShadowBgFrame : public SkinUI::WindowImplBase {
public:
    KQShadowBgFrame() = default;

    const wchar_t* GetRegisteredClassName() const override { return L"kqshadowwindow_install"; }
    UINT GetClassStyleBits() const override { return CS_VREDRAW | CS_HREDRAW; }
    void AfterWindowDestroyed(HWND window) override;
    void InitWindow() override {}
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return L"xml_shadowframe.xml"; }
    LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    void setCloseCallback(std::function<void()> callback) { closeCallback_ = std::move(callback); }

private:
    ~KQShadowBgFrame() override = default;

    std::function<void()> closeCallback_;
};
