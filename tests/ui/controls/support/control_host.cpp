/*
 * Puts controls under test into a window with a recording notifier, sends them events, paints them
 * into a bitmap and counts the pixels. Send and PaintInto call the control directly, without the
 * window's message handling.
 */
#include "support/control_host.h"

#include <cstdlib>

#include "support/image_records.h"
#include "ui/core/manager/ui_manager.h"

namespace controls_testing {

ControlHost::ControlHost(int width, int height) : window(width, height, false)
{
    root = new testing_support::ProbeContainer;
    root->SetBounds(RECT{0, 0, width, height}, false);
    window.manager().AttachRoot(root);
    window.manager().AddNotifier(&log);
}

// The manager was given the address of the log, a member, so it must let go before the log is
// destroyed.
ControlHost::~ControlHost() { window.manager().RemoveNotifier(&log); }

std::vector<std::wstring> ControlHost::Raised() const
{
    std::vector<std::wstring> raised;
    for (const auto& entry : log.entries) {
        // An entry without a sender ends at the colon.
        raised.push_back(entry.type + L":" + (entry.sender != nullptr ? entry.sender->GetControlName().GetData() : L""));
    }
    return raised;
}

SkinUI::UIEventRecord MakeEvent(int type, POINT point, WPARAM wParam)
{
    SkinUI::UIEventRecord event;
    event.type = type;
    event.mousePoint = point;
    event.wParam = wParam;
    // Keeps the low 16 bits, so a character code can be passed as wParam.
    event.character = static_cast<WORD>(wParam);
    event.timestamp = GetTickCount();
    return event;
}

void Send(SkinUI::CControlUI* control, int type, POINT point, WPARAM wParam)
{
    SkinUI::UIEventRecord event = MakeEvent(type, point, wParam);
    event.sender = control;
    control->DispatchEvent(event);
}

void PaintInto(SkinUI::CControlUI* control, testing_support::OffscreenDib& dib)
{
    const RECT all = {0, 0, dib.width(), dib.height()};
    control->PaintWithin(dib.dc(), all, nullptr);
    // GDI may batch drawing calls, and the bitmap's memory is read directly afterwards.
    GdiFlush();
}

int CountNear(const testing_support::OffscreenDib& dib, const RECT& area, DWORD rgb, int tolerance)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const DWORD pixel = dib.Rgb(x, y);
            bool within = true;
            // Compares blue, green and red in turn and leaves out alpha. All three must be within
            // the tolerance: with 10, 0x3A60C0 matches 0x3060C0, while 0x3B60C0 does not.
            for (int shift = 0; shift <= 16; shift += 8) {
                const int a = static_cast<int>((pixel >> shift) & 0xFF);
                const int b = static_cast<int>((rgb >> shift) & 0xFF);
                within = within && std::abs(a - b) <= tolerance;
            }
            count += within ? 1 : 0;
        }
    }
    return count;
}

void StoreSkinPng(const wchar_t* name, int width, int height, const std::vector<DWORD>& argb)
{
    // Encoded in memory and stored under the name that a layout's file='...' refers to, so no file
    // is needed.
    const std::vector<BYTE> png = testing_support::EncodePng(width, height, argb);
    SkinUI::CUIManager::StoreSkinFile(name, png.data(), static_cast<DWORD>(png.size()));
}

}  // namespace controls_testing
