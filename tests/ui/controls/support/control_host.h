#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/offscreen_dib.h"
#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/control/control_ui.h"

namespace controls_testing {

// A real window whose manager holds a plain root: controls added to it are
// attached and initialised as a layout's are, placed where the test says, and
// their notifications are logged in order.
class ControlHost {
public:
    explicit ControlHost(int width = 400, int height = 200);
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    SkinUI::CUIManager& manager() { return window.manager(); }

    // Attaches the control under the root and places it; the root owns it.
    template <typename Control>
    Control* Add(Control* control, const RECT& bounds)
    {
        root->Add(control);
        control->SetBounds(bounds, false);
        return control;
    }

    // The notification types raised so far, in order, each as "type:name".
    std::vector<std::wstring> Raised() const;

    testing_support::TestHostWindow window;
    testing_support::ProbeContainer* root = nullptr;  // owned by the manager's tree
    testing_support::NotificationLog log;
};

// An input event at a point, as the manager would hand it over.
SkinUI::UIEventRecord MakeEvent(int type, POINT point = {0, 0}, WPARAM wParam = 0);

// Sends the event through the control's dispatch (its delegates, then its
// handling), as the manager does.
void Send(SkinUI::CControlUI* control, int type, POINT point = {0, 0}, WPARAM wParam = 0);

// Paints the control alone into the DIB (its bounds are in the DIB's
// coordinates).
void PaintInto(SkinUI::CControlUI* control, testing_support::OffscreenDib& dib);

// Pixels whose red, green and blue each lie within `tolerance` of the
// colour's, inside the area.
int CountNear(const testing_support::OffscreenDib& dib, const RECT& area, DWORD rgb, int tolerance);

// A PNG of straight ARGB pixels stored in the process's skin files under the
// name, so image attributes can name it.
void StoreSkinPng(const wchar_t* name, int width, int height, const std::vector<DWORD>& argb);

}  // namespace controls_testing
