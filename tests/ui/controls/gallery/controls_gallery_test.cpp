// The controls' gallery: a real window driven with real X input (xdotool).
// The mouse pointer and keyboard focus are the whole display's, so this test
// joins the installer session, which never runs two of its tests at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/x_input.h"
#include "ui/controls/button/button_ui.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/progress/progress_ui.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_image_record.h"

using controls_testing::XInput;
namespace ui = SkinUI;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 460;
constexpr int kLeft = 120;
constexpr int kTop = 80;
constexpr char kShots[] = "/work/wt/shots/controls1/";

// The installer's button and option pictures, as its layouts name them.
const wchar_t kInstallButton[] =
    L"width=\"120\" height=\"44\" font=\"1\" textcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF9A96C0\" "
    L"normalimage=\"file='common\\btn_install_normal.png' corner='22,22,22,22'\" "
    L"hotimage=\"file='common\\btn_install_hover.png' corner='22,22,22,22'\" "
    L"pushedimage=\"file='common\\btn_install_pushed.png' corner='22,22,22,22'\" "
    L"disabledimage=\"file='common\\btn_install_disable.png' corner='22,22,22,22'\"";
const wchar_t kOptionLook[] =
    L"height=\"24\" textpadding=\"24,0,0,0\" align=\"left\" font=\"0\" textcolor=\"#FFB8B8BA\" "
    L"selectedtextcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF6E6E78\" "
    L"normalimage=\"file='common\\opt_normal.png' dest='0,4,16,20'\" "
    L"hotimage=\"file='common\\opt_hover.png' dest='0,4,16,20'\" "
    L"disabledimage=\"file='common\\opt_disable.png' dest='0,4,16,20'\" "
    L"selectedimage=\"file='common\\opt_selected.png' dest='0,4,16,20'\" "
    L"selectedhotimage=\"file='common\\opt_selected_hover.png' dest='0,4,16,20'\" "
    L"selecteddisabledimage=\"file='common\\opt_selected_disable.png' dest='0,4,16,20'\"";
const wchar_t kCheckLook[] =
    L"height=\"24\" textpadding=\"24,0,0,0\" align=\"left\" font=\"0\" textcolor=\"#FFB8B8BA\" "
    L"selectedtextcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF6E6E78\" "
    L"normalimage=\"file='common9\\check_normal.png' dest='0,4,16,20'\" "
    L"hotimage=\"file='common9\\check_hover.png' dest='0,4,16,20'\" "
    L"disabledimage=\"file='common9\\check_disable.png' dest='0,4,16,20'\" "
    L"selectedimage=\"file='common9\\check_selected.png' dest='0,4,16,20'\" "
    L"selectedhotimage=\"file='common9\\check_selected_hover.png' dest='0,4,16,20'\" "
    L"selecteddisabledimage=\"file='common9\\check_selected_disable.png' dest='0,4,16,20'\"";
const wchar_t kBarLook[] =
    L"height=\"6\" padding=\"0,5,0,0\" bkimage=\"file='common\\progress_bk.png' corner='3,3,3,3'\" "
    L"foreimage=\"file='common\\progress_fore.png' corner='3,3,3,3'\"";
const wchar_t kSectionLook[] = L"height=\"22\" font=\"1\" textcolor=\"#FF939395\"";

template <typename Control>
Control* Make(const wchar_t* attributes, const wchar_t* more = L"")
{
    auto* control = new Control;
    control->ApplyAttributeString(attributes);
    control->ApplyAttributeString(more);
    return control;
}

// A borderless top-level window, as a skinned installer window is, whose
// manager shows the gallery and logs its notifications.
class GalleryWindow : public ui::INotifyUI {
public:
    GalleryWindow()
    {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &GalleryWindow::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"VantorControlsGallery";
        RegisterClassExW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Vantor controls gallery", WS_POPUP | WS_VISIBLE,
                                  kLeft, kTop, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    }
    ~GalleryWindow()
    {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }

    HWND hwnd() const { return window_; }
    ui::CUIManager& manager() { return manager_; }

    void ReceiveNotification(ui::UINotifyRecord& notification) override
    {
        const std::wstring type = notification.type.GetData();
        const std::wstring name = notification.sender != nullptr ? notification.sender->GetControlName().GetData() : L"";
        if (type == L"click" || type == L"selectchanged" || type == L"setfocus") {
            raised.push_back(type + L":" + name);
        }
        if (status != nullptr && (type == L"click" || type == L"selectchanged")) {
            status->SetDisplayText((L"\u2714  " + type + L"  \u00B7  " + name).c_str());
        }
    }

    void Pump(DWORD ms)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (!ui::CUIManager::PreTranslateMessage(&message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }

    std::vector<std::wstring> raised;
    ui::CLabelUI* status = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<GalleryWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            if (message == WM_CREATE) {
                self->manager_.BindWindow(window, L"gallery");
            }
            LRESULT result = 0;
            if (self->manager_.HandleWindowMessage(message, wParam, lParam, result)) {
                return result;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    ui::CUIManager manager_;
    HWND window_ = nullptr;
};

class ControlsGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XInput::Available()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        ui::CUIManager::SetResourceFolder(VANTOR_SKIN_UNPACKED_W);
        ASSERT_NE(gallery_.hwnd(), nullptr);
        ui::CUIManager& m = gallery_.manager();
        m.ChangeDefaultFont(L"Microsoft YaHei UI", 13, false, false, false);
        m.RegisterFont(0, L"Microsoft YaHei UI", 13, false, false, false);
        m.RegisterFont(1, L"Microsoft YaHei UI", 14, true, false, false);
        m.RegisterFont(2, L"Microsoft YaHei UI", 20, true, false, false);
        m.SetDefaultFontColor(0xFFFFFFFF);
        m.SetDisabledFontColor(0xFF6E6E78);
        m.AttachRoot(BuildTree());
        m.AddNotifier(&gallery_);
        SetForegroundWindow(gallery_.hwnd());
        // The first paint lays the tree out; the second settles the focus.
        gallery_.Pump(300);
        RedrawWindow(gallery_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        gallery_.Pump(200);
        // The manager hands the first paint's focus to the one keyboard
        // button; the gallery starts with none so that Tab shows the move.
        m.MoveFocus(nullptr, false);
        gallery_.Pump(100);
        gallery_.raised.clear();
    }

    void TearDown() override { ui::CUIManager::SetResourceFolder(L""); }

    // The gallery built in code from the same attributes a layout file
    // would carry: real layouts, the installer's skin pictures.
    ui::CControlUI* BuildTree()
    {
        auto* root = Make<ui::CVerticalLayoutUI>(L"bkcolor=\"#FF17171F\"");

        auto* header = Make<ui::CHorizontalLayoutUI>(
            L"height=\"64\" bkcolor=\"#FF22222E\" bkcolor2=\"#FF1A1A24\" inset=\"28,0,28,0\" childvalign=\"vcenter\"");
        header->AppendChild(Make<ui::CControlUI>(L"width=\"24\" height=\"24\" bkimage=\"common/logo.png\""));
        header->AppendChild(Make<ui::CControlUI>(L"width=\"12\""));
        header->AppendChild(Make<ui::CLabelUI>(
            L"name=\"title\" width=\"260\" height=\"40\" font=\"2\" text=\"Vantor 控件一览\" textcolor=\"#FFFFFFFF\" "
            L"textcolor1=\"#FFB0A8FF\" gradientlength=\"40\" enabledeffect=\"true\" enabledshadow=\"true\" "
            L"textshadowcolora=\"#A0000000\" shadowoffset=\"2,-135\""));
        header->AppendChild(Make<ui::CControlUI>(L""));
        header->AppendChild(Make<ui::CLabelUI>(
            L"width=\"300\" height=\"40\" align=\"right\" font=\"0\" textcolor=\"#FF939395\" "
            L"text=\"Label · Button · Option · CheckBox · Progress\""));
        root->AppendChild(header);
        root->AppendChild(Make<ui::CControlUI>(L"height=\"1\" bkcolor=\"#FF2E2E3C\""));

        auto* body = Make<ui::CVerticalLayoutUI>(L"inset=\"28,16,28,8\" childpadding=\"10\"");
        body->AppendChild(Make<ui::CLabelUI>(kSectionLook, L"text=\"按钮  Buttons\""));
        auto* buttons = Make<ui::CHorizontalLayoutUI>(L"height=\"44\" childpadding=\"14\"");
        buttons->AppendChild(Make<ui::CButtonUI>(kInstallButton, L"name=\"b_normal\" text=\"立即安装\""));
        buttons->AppendChild(Make<ui::CButtonUI>(kInstallButton, L"name=\"b_hot\" text=\"Hover\""));
        buttons->AppendChild(Make<ui::CButtonUI>(kInstallButton, L"name=\"b_pushed\" text=\"Press\""));
        buttons->AppendChild(Make<ui::CButtonUI>(
            kInstallButton, L"name=\"b_focused\" text=\"Focus\" keyboard=\"true\" focusedtextcolor=\"#FFFFE08A\" "
                            L"focusedimage=\"file='common\\btn_install_hover.png' corner='22,22,22,22'\""));
        buttons->AppendChild(Make<ui::CButtonUI>(kInstallButton, L"name=\"b_disabled\" text=\"Disabled\" enabled=\"false\""));
        body->AppendChild(buttons);

        body->AppendChild(Make<ui::CControlUI>(L"height=\"4\""));
        body->AppendChild(Make<ui::CLabelUI>(kSectionLook, L"text=\"选项  Options and check boxes\""));
        auto* options = Make<ui::CHorizontalLayoutUI>(L"height=\"24\" childpadding=\"12\"");
        options->AppendChild(Make<ui::COptionUI>(kOptionLook, L"name=\"opt_global\" width=\"84\" group=\"edition\" "
                                                              L"selected=\"true\" text=\"Global\""));
        options->AppendChild(Make<ui::COptionUI>(kOptionLook, L"name=\"opt_china\" width=\"84\" group=\"edition\" text=\"中国\""));
        options->AppendChild(Make<ui::COptionUI>(kOptionLook, L"name=\"opt_asia\" width=\"84\" group=\"edition\" text=\"Asia\""));
        options->AppendChild(Make<ui::COptionUI>(kOptionLook, L"name=\"opt_locked\" width=\"84\" group=\"locked\" "
                                                              L"selected=\"true\" enabled=\"false\" text=\"Locked\""));
        options->AppendChild(Make<ui::CCheckBoxUI>(kCheckLook, L"name=\"chk_shortcut\" width=\"140\" text=\"桌面快捷方式\""));
        options->AppendChild(Make<ui::CCheckBoxUI>(kCheckLook, L"name=\"chk_off\" width=\"110\" selected=\"true\" "
                                                               L"enabled=\"false\" text=\"Auto start\""));
        body->AppendChild(options);

        body->AppendChild(Make<ui::CControlUI>(L"height=\"4\""));
        body->AppendChild(Make<ui::CLabelUI>(kSectionLook, L"text=\"进度  Progress\""));
        auto* progress = Make<ui::CHorizontalLayoutUI>(L"height=\"72\" childpadding=\"24\"");
        auto* bars = Make<ui::CVerticalLayoutUI>(L"childpadding=\"8\"");
        const struct {
            const wchar_t* name;
            const wchar_t* value;
            const wchar_t* text;
        } rows[] = {{L"p0", L"0", L"0 %"}, {L"p37", L"37", L"37 %"}, {L"p100", L"100", L"100 %"}};
        for (const auto& row : rows) {
            auto* line = Make<ui::CHorizontalLayoutUI>(L"height=\"18\" childpadding=\"12\"");
            auto* bar = Make<ui::CProgressUI>(kBarLook);
            bar->SetControlName(row.name);
            bar->ApplyAttribute(L"value", row.value);
            line->AppendChild(bar);
            line->AppendChild(Make<ui::CLabelUI>(L"width=\"48\" align=\"right\" font=\"0\" textcolor=\"#FFB8B8BA\"",
                                                 (std::wstring(L"text=\"") + row.text + L"\"").c_str()));
            bars->AppendChild(line);
        }
        progress->AppendChild(bars);
        progress->AppendChild(Make<ui::CProgressUI>(
            L"name=\"p_vertical\" width=\"10\" height=\"72\" hor=\"false\" value=\"37\" bkcolor=\"#FF2A2A36\" "
            L"forecolor=\"#FF7C6CFF\""));
        body->AppendChild(progress);
        body->AppendChild(Make<ui::CControlUI>(L""));
        root->AppendChild(body);

        auto* footer = Make<ui::CHorizontalLayoutUI>(L"height=\"40\" bkcolor=\"#FF1E1E28\" inset=\"28,0,28,0\"");
        gallery_.status = Make<ui::CLabelUI>(L"name=\"status\" font=\"0\" textcolor=\"#FF8C80FF\" text=\"Ready\"");
        footer->AppendChild(gallery_.status);
        root->AppendChild(footer);
        return root;
    }

    template <typename Control = ui::CControlUI>
    Control* Find(const wchar_t* name)
    {
        return static_cast<Control*>(gallery_.manager().ControlByName(name));
    }

    POINT ScreenCentre(const wchar_t* name)
    {
        const RECT r = Find(name)->GetBounds();
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(gallery_.hwnd(), &p);
        return p;
    }

    // The option's picture, not its text.
    POINT ScreenMark(const wchar_t* name)
    {
        const RECT r = Find(name)->GetBounds();
        POINT p = {r.left + 8, (r.top + r.bottom) / 2};
        ClientToScreen(gallery_.hwnd(), &p);
        return p;
    }

    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000)
    {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < timeoutMs) {
            gallery_.Pump(20);
        }
        gallery_.Pump(60);  // let the repaint reach the screen
        return done();
    }

    void Shot(const char* name)
    {
        RECT screen = {0, 0, kWidth, kHeight};
        MapWindowPoints(gallery_.hwnd(), nullptr, reinterpret_cast<POINT*>(&screen), 2);
        EXPECT_TRUE(XInput::Capture(screen, std::string(kShots) + name + ".png")) << name;
    }

    DWORD ScreenPixel(int x, int y)
    {
        HDC dc = GetDC(gallery_.hwnd());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(gallery_.hwnd(), dc);
        return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    }

    // A point of the button's left cap, where the picture lies unstretched,
    // against the same point of the skin image it should show.
    void ExpectButtonShows(const wchar_t* button, const wchar_t* image)
    {
        ui::UIImageRecord* record = gallery_.manager().LookupImage(image);
        ASSERT_NE(record, nullptr) << std::wstring(image).c_str();
        const BYTE* pixel = record->pixels + (20 * record->width + 6) * 4;
        const DWORD expected = (pixel[2] << 16) | (pixel[1] << 8) | pixel[0];
        const RECT r = Find(button)->GetBounds();
        const DWORD shown = ScreenPixel(r.left + 6, r.top + 20);
        EXPECT_EQ(shown, expected) << std::wstring(button).c_str() << " should show " << std::wstring(image).c_str();
    }

    UINT State(const wchar_t* name) { return Find<ui::CButtonUI>(name)->GetButtonState(); }

    GalleryWindow gallery_;
};

TEST_F(ControlsGallery, EveryStateThroughRealInput)
{
    const POINT away = {kLeft + kWidth - 20, kTop + kHeight - 10};
    ASSERT_TRUE(XInput::MoveTo(away));
    gallery_.Pump(200);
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
    ASSERT_TRUE(XInput::MoveTo(ScreenCentre(L"b_hot")));
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_hot") & ui::kButtonHot) != 0; }));
    ExpectButtonShows(L"b_hot", L"common\\btn_install_hover.png");
    Shot("button_hot");

    // Pushed: the button held down, then released over it.
    ASSERT_TRUE(XInput::PressAt(ScreenCentre(L"b_pushed")));
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_pushed") & ui::kButtonPushed) != 0; }));
    ExpectButtonShows(L"b_pushed", L"common\\btn_install_pushed.png");
    Shot("button_pushed");
    ASSERT_TRUE(XInput::Release());
    EXPECT_TRUE(PumpUntil([&] { return (State(L"b_pushed") & ui::kButtonPushed) == 0; }));

    // Pressing inside and releasing outside clicks nothing.
    ASSERT_TRUE(XInput::PressAt(ScreenCentre(L"b_normal")));
    gallery_.Pump(100);
    ASSERT_TRUE(XInput::MoveTo(away));
    ASSERT_TRUE(XInput::Release());
    gallery_.Pump(150);

    // Focused: Tab reaches the one keyboard button; Space activates it.
    ASSERT_TRUE(XInput::Key(L"Tab"));
    EXPECT_TRUE(PumpUntil([&] { return Find(L"b_focused")->HasFocus(); }));
    ExpectButtonShows(L"b_focused", L"common\\btn_install_hover.png");
    Shot("button_focused");
    ASSERT_TRUE(XInput::Key(L"space"));
    gallery_.Pump(150);

    // A disabled button and a disabled check box take no click.
    ASSERT_TRUE(XInput::Click(ScreenCentre(L"b_disabled")));
    ASSERT_TRUE(XInput::Click(ScreenMark(L"chk_off")));
    gallery_.Pump(150);

    // Options: another member of the group, then the same one again.
    ASSERT_TRUE(XInput::Click(ScreenMark(L"opt_china")));
    EXPECT_TRUE(PumpUntil([&] { return Find<ui::COptionUI>(L"opt_china")->IsChosen(); }));
    EXPECT_FALSE(Find<ui::COptionUI>(L"opt_global")->IsChosen());
    ASSERT_TRUE(XInput::MoveTo(away));
    gallery_.Pump(150);
    Shot("option_selected");
    ASSERT_TRUE(XInput::Click(ScreenMark(L"opt_china")));
    gallery_.Pump(150);
    EXPECT_TRUE(Find<ui::COptionUI>(L"opt_china")->IsChosen());

    // The check box checks and unchecks.
    ASSERT_TRUE(XInput::Click(ScreenMark(L"chk_shortcut")));
    EXPECT_TRUE(PumpUntil([&] { return Find<ui::CCheckBoxUI>(L"chk_shortcut")->IsChecked(); }));
    ASSERT_TRUE(XInput::MoveTo(away));
    gallery_.Pump(150);
    Shot("checkbox_checked");
    ASSERT_TRUE(XInput::Click(ScreenMark(L"chk_shortcut")));
    EXPECT_TRUE(PumpUntil([&] { return !Find<ui::CCheckBoxUI>(L"chk_shortcut")->IsChecked(); }));
    ASSERT_TRUE(XInput::Click(ScreenMark(L"chk_shortcut")));
    gallery_.Pump(150);
    ASSERT_TRUE(XInput::MoveTo(away));
    gallery_.Pump(150);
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
