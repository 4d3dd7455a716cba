#pragma once

#include <windows.h>

#include "ui/core/window/window_wnd.h"

namespace SkinUI {

class CActiveXCtrl;

// The child window ("UIActiveX") a windowed ActiveX control lives in. The
// site owns it and destroys it at in-place deactivation.
class CActiveXWnd : public CWindowWnd {
public:
    static constexpr UINT_PTR kLayeredTimerId = 20;

    explicit CActiveXWnd(CActiveXCtrl* site) : site_(site) {}

    const wchar_t* GetRegisteredClassName() const override;
    UINT GetClassStyleBits() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterWindowDestroyed(HWND window) override;

    HWND CreateFor(HWND parent);

private:
    void DoObjectVerb(LONG verb);
    bool IsLayered() const;

    CActiveXCtrl* site_;
};

}  // namespace SkinUI
