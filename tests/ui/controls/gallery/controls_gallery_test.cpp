// The controls' gallery: a real window driven with real X input (xdotool).
// The mouse pointer and keyboard focus are the whole display's, so this test
// joins the installer session, which never runs two of its tests at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/hang_guard.h"
#include "support/queue_idle.h"
#include "support/x_session.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/progress/progress_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_image_record.h"
#include "ui/core/window/window_impl_base.h"

namespace ui = SkinUI;
using testing_support::kEventHangGuardMs;

namespace {

constexpr int kWidth = 720;  // the layout's size
constexpr int kHeight = 460;
constexpr int kLeft = 120;
constexpr int kTop = 80;

// The gallery as a skinned window: built from its layout file by the layout
// builder, the standard controls made through their registered creator. It
// logs the notifications its controls raise and shows the last one in its
// status line.
class GalleryWindow : public ui::WindowImplBase {
public:
    GalleryWindow() : layout_(std::wstring(VANTOR_SOURCE_DIR_W) + L"\\tests\\ui\\controls\\gallery\\controls_gallery.xml") {}

    const wchar_t* GetRegisteredClassName() const override { return L"VantorControlsGallery"; }
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return layout_.c_str(); }

    void ReceiveNotification(ui::UINotifyRecord& notification) override
    {
        const std::wstring type = notification.type.GetData();
        const std::wstring name = notification.sender != nullptr ? notification.sender->GetControlName().GetData() : L"";
        if (type == L"click" || type == L"selectchanged" || type == L"setfocus") {
            raised.push_back(type + L":" + name);
        }
        if (type == L"click" || type == L"selectchanged") {
            if (auto* status = static_cast<ui::CLabelUI*>(Manager().ControlByName(L"status"))) {
                status->SetDisplayText((L"\u2714  " + type + L"  \u00B7  " + name).c_str());
            }
        }
        WindowImplBase::ReceiveNotification(notification);
    }

    std::vector<std::wstring> raised;

private:
    std::wstring layout_;
};

class ControlsGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RegisterStandardControls();
        ui::CUIManager::SetResourceFolder(VANTOR_SKIN_UNPACKED_W);
        // Topmost: other tests' windows may open meanwhile, and the real
        // clicks must land on this one.
        hwnd_ = gallery_.CreateSkinWindow(nullptr, L"Vantor controls gallery", WS_POPUP, WS_EX_TOPMOST);
        ASSERT_NE(hwnd_, nullptr);
        SetWindowPos(hwnd_, HWND_TOPMOST, kLeft, kTop, 0, 0, SWP_NOSIZE);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        UpdateWindow(hwnd_);
        SetForegroundWindow(hwnd_);
        // A paint after the first layout hands the focus to the one keyboard
        // button; the gallery starts with none so that Tab shows the move.
        pump_.RunUntil(
            [this] {
                RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                return gallery_.Manager().FocusedControl() != nullptr;
            },
            kEventHangGuardMs);
        ASSERT_TRUE(Settle());
        gallery_.Manager().MoveFocus(nullptr, false);
        ASSERT_TRUE(Settle());
        gallery_.raised.clear();
    }

    void TearDown() override
    {
        if (IsWindow(hwnd_)) {
            DestroyWindow(hwnd_);
        }
        pump_.RunFor(50);
        ui::CUIManager::SetResourceFolder(L"");
    }

    bool Xdo(const std::string& commands) { return testing_support::RunXdoTool(commands, pump_); }
    static std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    bool MoveTo(POINT p) { return Xdo("mousemove " + At(p) + " sleep 0.05"); }
    bool Click(POINT p) { return Xdo("mousemove " + At(p) + " sleep 0.05 click 1 sleep 0.05"); }
    bool PressAt(POINT p) { return Xdo("mousemove " + At(p) + " sleep 0.05 mousedown 1 sleep 0.05"); }
    bool Release() { return Xdo("mouseup 1 sleep 0.05"); }
    bool Key(const std::string& key)
    {
        SetForegroundWindow(hwnd_);
        return Xdo("key " + key + " sleep 0.05");
    }

    template <typename Control = ui::CControlUI>
    Control* Find(const wchar_t* name)
    {
        auto* control = static_cast<Control*>(gallery_.Manager().ControlByName(name));
        EXPECT_NE(control, nullptr) << std::wstring(name).c_str();
        return control;
    }

    POINT ScreenCentre(const wchar_t* name)
    {
        const RECT r = Find(name)->GetBounds();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(hwnd_, &p);
        return p;
    }

    // The option's picture, not its text.
    POINT ScreenMark(const wchar_t* name)
    {
        const RECT r = Find(name)->GetBounds();
        POINT p = {r.left + 8, (r.top + r.bottom) / 2};
        ClientToScreen(hwnd_, &p);
        return p;
    }

    // Handles what the input so far queued, the repaints included.
    bool Settle() { return pump_.RunUntil(testing_support::QueueIdle, kEventHangGuardMs); }

    bool PumpUntil(const std::function<bool()>& done) { return pump_.RunUntil(done, kEventHangGuardMs) && Settle(); }

    void Shot(const char* name)
    {
        RECT client = {};
        GetClientRect(hwnd_, &client);
        MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        testing_support::SaveScreenshot(std::string("controls_gallery_") + name, client, pump_);
    }

    DWORD ScreenPixel(int x, int y)
    {
        HDC dc = GetDC(hwnd_);
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(hwnd_, dc);
        return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    }

    // A point of the button's left cap, where the picture lies unstretched,
    // against the same point of the skin image it should show.
    void ExpectButtonShows(const wchar_t* button, const wchar_t* image)
    {
        ui::UIImageRecord* record = gallery_.Manager().LookupImage(image);
        ASSERT_NE(record, nullptr) << std::wstring(image).c_str();
        const BYTE* pixel = record->pixels + (20 * record->width + 6) * 4;
        const DWORD expected = (pixel[2] << 16) | (pixel[1] << 8) | pixel[0];
        const RECT r = Find(button)->GetBounds();
        const DWORD shown = ScreenPixel(r.left + 6, r.top + 20);
        EXPECT_EQ(shown, expected) << std::wstring(button).c_str() << " should show " << std::wstring(image).c_str();
    }

    UINT State(const wchar_t* name) { return Find<ui::CButtonUI>(name)->GetButtonState(); }

    GalleryWindow gallery_;
    HWND hwnd_ = nullptr;
    testing_support::MessagePump pump_;
};

TEST_F(ControlsGallery, EveryStateThroughRealInput)
{
    const POINT away = {kLeft + kWidth - 20, kTop + kHeight - 10};
    ASSERT_TRUE(MoveTo(away));
    ASSERT_TRUE(Settle());
    Shot("gallery_normal");

    // Static states: normal and disabled buttons, a selected option of a
    // group, a disabled selected option and check box, the three bars.
    ExpectButtonShows(L"b_normal", L"common\\btn_install_normal.png");
    ExpectButtonShows(L"b_disabled", L"common\\btn_install_disable.png");
    EXPECT_TRUE(Find<ui::COptionUI>(L"opt_global")->IsChosen());
    EXPECT_TRUE(Find<ui::CCheckBoxUI>(L"chk_off")->IsChecked());
    struct BarCase {
        const wchar_t* name;
        int percent;
    };
    for (const BarCase& c : {BarCase{L"p0", 0}, BarCase{L"p37", 37}, BarCase{L"p100", 100}}) {
        auto* bar = Find<ui::CProgressUI>(c.name);
        const RECT bounds = bar->GetBounds();
        const RECT filled = bar->GetFilledRect();
        const int width = bounds.right - bounds.left;
        EXPECT_GT(width, 300);
        EXPECT_EQ(filled.left, bounds.left);
        EXPECT_EQ(filled.right - filled.left, width * c.percent / 100) << std::wstring(c.name).c_str();
        const int y = (bounds.top + bounds.bottom) / 2;
        const DWORD track = ScreenPixel(bounds.right - 8, y);
        if (c.percent == 0) {
            EXPECT_EQ(ScreenPixel(bounds.left + width / 2, y), track) << "an empty bar is all track";
        } else if (c.percent == 37) {
            EXPECT_NE(ScreenPixel(filled.right - 8, y), track) << "filled up to 37 %";
            EXPECT_EQ(ScreenPixel(filled.right + 8, y), track) << "track beyond 37 %";
        } else {
            EXPECT_NE(ScreenPixel(bounds.left + width / 2, y), ScreenPixel(bounds.left + width / 2, bounds.top - 3))
                << "a full bar differs from the window behind it";
        }
    }
    auto* vertical = Find<ui::CProgressUI>(L"p_vertical");
    const RECT vb = vertical->GetBounds();
    const RECT vf = vertical->GetFilledRect();
    EXPECT_EQ(vf.bottom, vb.bottom);
    EXPECT_EQ(vf.top, vb.top + (100 - 37) * (vb.bottom - vb.top) / 100);
    EXPECT_EQ(ScreenPixel((vb.left + vb.right) / 2, vb.bottom - 2), 0x7C6CFFu);
    EXPECT_EQ(ScreenPixel((vb.left + vb.right) / 2, vb.top + 2), 0x2A2A36u);

    // Hot: the mouse over a button.
    ASSERT_TRUE(MoveTo(ScreenCentre(L"b_hot")));
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_hot") & ui::kButtonHot) != 0; }));
    ExpectButtonShows(L"b_hot", L"common\\btn_install_hover.png");
    Shot("button_hot");

    // Pushed: the button held down, then released over it.
    ASSERT_TRUE(PressAt(ScreenCentre(L"b_pushed")));
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_pushed") & ui::kButtonPushed) != 0; }));
    ExpectButtonShows(L"b_pushed", L"common\\btn_install_pushed.png");
    Shot("button_pushed");
    ASSERT_TRUE(Release());
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_pushed") & ui::kButtonPushed) == 0; }));

    // Pressing inside and releasing outside clicks nothing.
    ASSERT_TRUE(PressAt(ScreenCentre(L"b_normal")));
    pump_.RunFor(100);
    ASSERT_TRUE(MoveTo(away));
    ASSERT_TRUE(Release());
    pump_.RunFor(150);

    // Focused: Tab reaches the one keyboard button; Space activates it.
    ASSERT_TRUE(Key("Tab"));
    EXPECT_TRUE(PumpUntil([&] { return Find(L"b_focused")->HasFocus(); }));
    ExpectButtonShows(L"b_focused", L"common\\btn_install_hover.png");
    Shot("button_focused");
    ASSERT_TRUE(Key("space"));
    EXPECT_TRUE(Settle());

    // A disabled button and a disabled check box take no click.
    ASSERT_TRUE(Click(ScreenCentre(L"b_disabled")));
    ASSERT_TRUE(Click(ScreenMark(L"chk_off")));
    pump_.RunFor(150);

    // Options: another member of the group, then the same one again.
    ASSERT_TRUE(Click(ScreenMark(L"opt_china")));
    EXPECT_TRUE(PumpUntil([&] { return Find<ui::COptionUI>(L"opt_china")->IsChosen(); }));
    EXPECT_FALSE(Find<ui::COptionUI>(L"opt_global")->IsChosen());
    ASSERT_TRUE(MoveTo(away));
    pump_.RunFor(150);
    Shot("option_selected");
    ASSERT_TRUE(Click(ScreenMark(L"opt_china")));
    pump_.RunFor(150);
    EXPECT_TRUE(Find<ui::COptionUI>(L"opt_china")->IsChosen());

    // The check box checks and unchecks.
    ASSERT_TRUE(Click(ScreenMark(L"chk_shortcut")));
    EXPECT_TRUE(PumpUntil([&] { return Find<ui::CCheckBoxUI>(L"chk_shortcut")->IsChecked(); }));
    ASSERT_TRUE(MoveTo(away));
    pump_.RunFor(150);
    Shot("checkbox_checked");
    ASSERT_TRUE(Click(ScreenMark(L"chk_shortcut")));
    EXPECT_TRUE(PumpUntil([&] { return !Find<ui::CCheckBoxUI>(L"chk_shortcut")->IsChecked(); }));
    ASSERT_TRUE(Click(ScreenMark(L"chk_shortcut")));
    EXPECT_TRUE(Settle());
    ASSERT_TRUE(MoveTo(away));
    pump_.RunFor(150);
    Shot("gallery_final");

    // Every press focuses the control under it first (a disabled one takes
    // no focus); Tab moves the focus to the keyboard button.
    const std::vector<std::wstring> expected = {
        L"setfocus:b_pushed",    L"click:b_pushed",
        L"setfocus:b_normal",
        L"setfocus:b_focused",   L"click:b_focused",
        L"setfocus:opt_china",   L"click:opt_china",     L"selectchanged:opt_china",
        L"click:opt_china",
        L"setfocus:chk_shortcut", L"click:chk_shortcut", L"selectchanged:chk_shortcut",
        L"click:chk_shortcut",   L"selectchanged:chk_shortcut",
        L"click:chk_shortcut",   L"selectchanged:chk_shortcut",
    };
    EXPECT_EQ(gallery_.raised, expected);
}

}  // namespace
