// The input controls' gallery: a skinned window built by the layout builder
// from its layout text, driven with real X input (xdotool clicks, typing,
// keys and the wheel). The pointer and keyboard focus are the display's, so
// it runs alone among the tests that drive them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/gallery_window.h"
#include "support/message_pump.h"
#include "support/x_input.h"
#include "ui/controls/edit/edit_ui.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/option/option_ui.h"
#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/tab/tab_layout_ui.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"
#include "ui/core/window/window_impl_base.h"

using controls_testing::XInput;
namespace ui = SkinUI;

namespace {


// Adjacent wide literals join at compile time, so this pastes one run of attributes into an Edit
// tag. It ends without a space, so the closing L"/>" follows straight on. The edges of the normal,
// hover, focus and disabled pictures are what EditEdge samples: another picture means another
// expected colour in the test.
#define EDIT_LOOK                                                                                             \
    L"height=\"36\" bkcolor=\"#00000000\" font=\"0\" textcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF6E6E78\" textpadding=\"10,0,10,0\" " \
    L"tipcolor=\"#FF6E6E78\" nativebkcolor=\"#FF1A1A25\" caretcolor=\"#FFFFFFFF\" "                             \
    L"normalimage=\"file='common\\edit_normal.png' corner='6,6,6,6'\" "                                        \
    L"hotimage=\"file='common\\edit_hover.png' corner='6,6,6,6'\" "                                            \
    L"focusedimage=\"file='common\\edit_focus.png' corner='6,6,6,6'\" "                                        \
    L"disabledimage=\"file='common\\edit_disable.png' corner='6,6,6,6'\""

// Shared by the three page options, which sit in one group. The group does not turn the page by
// itself here: ReceiveNotification does that on selectchanged. This run ends with a space, unlike
// EDIT_LOOK.
#define TAB_LOOK                                                                                              \
    L"width=\"124\" height=\"52\" group=\"pages\" font=\"1\" textcolor=\"#FF939395\" hottextcolor=\"#FFFFFFFF\" " \
    L"selectedtextcolor=\"#FFFFFFFF\" selectedbkcolor=\"#FF2A2A3A\" hotbkcolor=\"#FF22222E\" "

#define CAPTION L"height=\"22\" font=\"0\" textcolor=\"#FF939395\""

// The order of the TabLayout's children sets the page numbers: page_edit is 0, page_agreement 1
// and page_about 2. The pages array in ReceiveNotification and the CurrentPage checks depend on
// that order. The control names are the keys for ControlByName, so renaming one here means
// renaming it in the class and the test.
const wchar_t kLayout[] =
    L"<Window size=\"640,440\" caption=\"0,0,0,52\" defaultfontcolor=\"#FFFFFFFF\" disabledfontcolor=\"#FF6E6E78\">"
    L"<Font id=\"0\" name=\"Microsoft YaHei UI\" size=\"13\" default=\"true\"/>"
    L"<Font id=\"1\" name=\"Microsoft YaHei UI\" size=\"14\" bold=\"true\"/>"
    L"<Font id=\"2\" name=\"Microsoft YaHei UI\" size=\"18\" bold=\"true\"/>"
    L"<VerticalLayout bkcolor=\"#FF17171F\">"
    L" <HorizontalLayout height=\"52\" bkcolor=\"#FF22222E\" bkcolor2=\"#FF1A1A24\" inset=\"24,0,0,0\">"
    L"  <Label text=\"Vantor 输入控件\" font=\"2\" width=\"240\" textcolor=\"#FFFFFFFF\"/>"
    L"  <Control/>"
    L"  <Option name=\"tab_edit\" text=\"编辑框 Edit\" selected=\"true\" " TAB_LOOK L"/>"
    L"  <Option name=\"tab_agreement\" text=\"协议 Agreement\" " TAB_LOOK L"/>"
    L"  <Option name=\"tab_about\" text=\"关于 About\" " TAB_LOOK L"/>"
    L" </HorizontalLayout>"
    L" <Control height=\"1\" bkcolor=\"#FF2E2E3C\"/>"
    L" <TabLayout name=\"pages\" inset=\"28,14,28,10\">"
    L"  <VerticalLayout name=\"page_edit\" childpadding=\"4\">"
    L"   <Label text=\"提示文字  Tip text\" " CAPTION L"/>"
    L"   <Edit name=\"e_tip\" tiptext=\"请输入安装路径  Install path\" " EDIT_LOOK L"/>"
    L"   <Label text=\"文字  With text\" " CAPTION L"/>"
    L"   <Edit name=\"e_text\" text=\"D:\\Program Files\\Vantor 模拟器\" " EDIT_LOOK L"/>"
    L"   <HorizontalLayout height=\"62\" childpadding=\"16\">"
    L"    <VerticalLayout childpadding=\"4\">"
    L"     <Label text=\"密码  Password\" " CAPTION L"/>"
    L"     <Edit name=\"e_password\" password=\"true\" text=\"vantor\" " EDIT_LOOK L"/>"
    L"    </VerticalLayout>"
    L"    <VerticalLayout childpadding=\"4\">"
    L"     <Label text=\"仅数字  Number only\" " CAPTION L"/>"
    L"     <Edit name=\"e_number\" numberonly=\"true\" maxchar=\"6\" tiptext=\"0 - 999999\" " EDIT_LOOK L"/>"
    L"    </VerticalLayout>"
    L"   </HorizontalLayout>"
    L"   <Label text=\"不可用  Disabled\" " CAPTION L"/>"
    L"   <Edit name=\"e_disabled\" enabled=\"false\" text=\"C:\\Vantor (只读 read-only)\" " EDIT_LOOK L"/>"
    L"  </VerticalLayout>"
    L"  <VerticalLayout name=\"page_agreement\">"
    L"   <RichEdit name=\"agreement\" multiline=\"true\" vscrollbar=\"true\" autovscroll=\"true\" rich=\"true\" "
    L"    readonly=\"true\" textpadding=\"14,8,6,8\" font=\"0\" textcolor=\"#FFB8B8BA\" bkcolor=\"#FF1E1E28\" "
    L"    bordersize=\"1\" bordercolor=\"#FF2E2E3C\" inset=\"1,1,1,1\"/>"
    L"  </VerticalLayout>"
    L"  <VerticalLayout name=\"page_about\" childpadding=\"8\">"
    L"   <Label text=\"Vantor 安装程序的输入控件\" font=\"1\" height=\"28\" textcolor=\"#FFFFFFFF\"/>"
    L"   <Label height=\"60\" multiline=\"true\" font=\"0\" textcolor=\"#FFB8B8BA\" "
    L"    text=\"TabLayout 一次只显示一页；Edit 在获得焦点时放一个原生编辑框；RichEdit 由系统的无窗口文本服务绘制。\"/>"
    L"   <Label name=\"summary\" height=\"24\" font=\"0\" textcolor=\"#FF8C80FF\"/>"
    L"  </VerticalLayout>"
    L" </TabLayout>"
    L" <HorizontalLayout height=\"34\" bkcolor=\"#FF1E1E28\" inset=\"28,0,28,0\">"
    L"  <Label name=\"status\" font=\"0\" textcolor=\"#FF8C80FF\" text=\"Ready\"/>"
    L" </HorizontalLayout>"
    L"</VerticalLayout>"
    L"</Window>";

#undef CAPTION
#undef TAB_LOOK
#undef EDIT_LOOK

// Rebuilt on each call with the same result, so the test can call it again to work out the length
// the rich edit should report. It holds 14 CR LF pairs: two after the title and one after each of
// the 12 clauses. Changing either count changes the 14 subtracted in the test.
std::wstring AgreementText()
{
    std::wstring text = L"Vantor 用户许可协议  End-user licence agreement\r\n\r\n";
    // Neighbouring literals without a comma between them form one clause, so this array has four
    // entries although it is written on more lines. The modulo 4 below relies on that count.
    const wchar_t* clauses[] = {
        L"本软件按“现状”提供，不附带任何明示或暗示的担保。The software is provided \"as is\", without "
        L"warranty of any kind, express or implied.",
        L"安装即表示您同意本协议的全部条款。By installing the emulator you accept every clause of this "
        L"agreement.",
        L"您不得对本软件进行反向工程、反编译或反汇编。You may not reverse engineer, decompile or disassemble "
        L"the software.",
        L"我们会收集匿名的使用统计以改进产品。Anonymous usage statistics are collected to improve the product.",
    };
    // The four clauses are repeated three times with running numbers: i = 5 gives "6. " and
    // clauses[1]. The repetition makes the text taller than its page, which the scroll bar checks
    // need.
    for (int i = 0; i < 12; ++i) {
        text += std::to_wstring(i + 1) + L". " + clauses[i % 4] + L"\r\n";
    }
    return text;
}

// The gallery: a skinned window whose notifications are logged and whose
// page options switch the tab layout, as the installer's pages are switched.
class InputGallery : public ui::WindowImplBase {
public:
    const wchar_t* GetRegisteredClassName() const override { return L"VantorInputGallery"; }
    const wchar_t* GetLayoutFolder() const override { return L""; }
    // Returns the markup itself where a file name could stand, so the window is built from the
    // string above and needs no layout file on disk.
    const wchar_t* GetLayoutFileName() const override { return kLayout; }

    // Looks controls up by name, so it has to run once the layout has been built. The lookup is
    // not tested for null: the layout must keep a RichEdit named agreement with vscrollbar on, or
    // the calls below have no object to work on.
    void InitWindow() override
    {
        auto* agreement = static_cast<ui::CRichEditUI*>(manager_.ControlByName(L"agreement"));
        agreement->SetDisplayText(AgreementText().c_str());
        agreement->GetVertScrollBar()->ApplyAttributeString(
            L"width=\"8\" showbutton1=\"false\" showbutton2=\"false\" thumbcolor=\"#FF4A4A5C\" "
            L"bkcolor=\"#FF1E1E28\"");
    }

    // Turns four kinds of notification into "type:name" entries, shows the latest in the status
    // label and switches the page when a tab option is chosen. Other kinds go to the base class
    // without being logged.
    void ReceiveNotification(ui::UINotifyRecord& record) override
    {
        const std::wstring type = record.type.GetData();
        // A notification may come without a sender; its name is then empty, which matches none of
        // the page options below.
        const std::wstring name = record.sender != nullptr ? record.sender->GetControlName().GetData() : L"";
        if (type == L"textchanged" || type == L"return" || type == L"selectchanged" || type == L"tabselect") {
            std::wstring entry = type + L":" + name;
            // For tabselect, wParam is the new page and lParam the one left: going from the first
            // page to the second logs "tabselect:pages(1,0)". The cast narrows lParam to a plain
            // int before it is printed.
            if (type == L"tabselect") {
                entry += L"(" + std::to_wstring(record.wParam) + L"," + std::to_wstring(static_cast<int>(record.lParam)) + L")";
            }
            raised.push_back(entry);
            if (auto* status = static_cast<ui::CLabelUI*>(manager_.ControlByName(L"status"))) {
                status->SetDisplayText((L"\u2714  " + entry).c_str());
            }
        }
        // Runs after the entry has been pushed, so selectchanged stands in the log ahead of the
        // tabselect that ShowPage leads to. The expected list at the end of the test depends on
        // this order.
        if (type == L"selectchanged") {
            // The position in this array is the page number handed to ShowPage, so tab_about, at
            // index 2, shows the third page. Keep it in step with the children of the TabLayout.
            const wchar_t* pages[] = {L"tab_edit", L"tab_agreement", L"tab_about"};
            for (int i = 0; i < 3; ++i) {
                if (name == pages[i]) {
                    static_cast<ui::CTabLayoutUI*>(manager_.ControlByName(L"pages"))->ShowPage(i);
                }
            }
        }
        // The base class gets each notification, logged or not, so its own handling stays in
        // force.
        ui::WindowImplBase::ReceiveNotification(record);
    }

    // Entries in the order they arrived. SetUp empties it once the window has settled, and the
    // test reads it both while waiting and for the final comparison.
    std::vector<std::wstring> raised;
};

class InputControlsGallery : public ::testing::Test {
protected:
    // The skip comes first, so no window is made when there is no tool to drive it. Control
    // registration and the resource folder come before CreateSkinWindow, because the layout built
    // there names control types and picture files relative to that folder. A failed ASSERT leaves
    // SetUp at once, and googletest then does not run the test body.
    void SetUp() override
    {
        if (!XInput::Available()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        controls_testing::ReportOnErrorOutput();
        ui::RegisterStandardControls();
        ui::CUIManager::SetResourceFolder(VANTOR_SKIN_UNPACKED_W);
        ASSERT_NE(nullptr, gallery_.CreateSkinWindow(nullptr, L"Vantor input gallery", WS_POPUP, 0));
        controls_testing::ShowGallery(hwnd());
        RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
        // Takes the focus off the controls. An edit that kept it would show its focus border,
        // while the test first expects the normal one on e_tip.
        gallery_.Manager().MoveFocus(nullptr, true);
        ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
        gallery_.raised.clear();  // the agreement text set at start-up
    }

    // Googletest calls this after a skip or a failed SetUp too, hence the check for a window that
    // was not created. The resource folder is a static setting of the manager class and would
    // outlast the fixture, so it is set again here.
    void TearDown() override
    {
        if (hwnd() != nullptr) {
            DestroyWindow(hwnd());
        }
        ui::CUIManager::SetResourceFolder(L"");
    }

    HWND hwnd() const { return gallery_.GetHWND(); }

    void Pump(DWORD ms) { controls_testing::PumpMessages(ms); }

    // xdotool acts from outside the window's code, so its effect arrives as messages and the
    // condition can come true only while they are pumped. The tests ASSERT on this where later
    // steps need the new state, and EXPECT where they can go on without it.
    bool PumpUntil(const std::function<bool()>& done) { return controls_testing::PumpMessagesUntil(done); }

    // The cast is unchecked: the caller must name the type the layout really gives that control. A
    // null lookup stays null.
    template <typename Control = ui::CControlUI>
    Control* Find(const wchar_t* name)
    {
        return static_cast<Control*>(gallery_.Manager().ControlByName(name));
    }

    // Reads the bounds at the time of the call, so call it after layout has settled and while the
    // control's page is showing. The name must exist, since the result of Find is used directly.
    // The offsets count from the control's left and top; left out, they aim at its middle.
    POINT Screen(const wchar_t* name, int dx = -1, int dy = -1)
    {
        return controls_testing::ScreenPointIn(hwnd(), Find(name)->GetBounds(), dx, dy);
    }

    DWORD ScreenPixel(int x, int y) { return controls_testing::ClientPixel(hwnd(), x, y); }

    // The colour of the edit's left border, where its state picture shows.
    DWORD EditEdge(const wchar_t* name)
    {
        // Samples the leftmost column at half height. For an edit 36 high that is 18 down, clear
        // of the 6-pixel corners of the state picture and left of the text, which starts 10 in.
        const RECT r = Find(name)->GetBounds();
        return ScreenPixel(r.left, (r.top + r.bottom) / 2);
    }

    void Shot(const char* name)
    {
        controls_testing::CaptureClient(hwnd(), std::string("input_gallery_") + name);
    }

    // The single quotes keep a text with spaces, such as "Vantor 9", together as one argument, so
    // the text itself must not contain a single quote. A true result speaks for the command, not
    // for the edit: wait with PumpUntil before reading the text.
    bool Type(const wchar_t* text) { return XInput::Xdotool(std::wstring(L"type --delay 40 '") + text + L"'"); }

    // The log with runs of one entry written once with their count.
    std::vector<std::wstring> Collapsed() const
    {
        std::vector<std::wstring> runs;
        int count = 0;
        for (size_t i = 0; i < gallery_.raised.size(); ++i) {
            ++count;
            // The end test comes first, so raised[i + 1] is not read past the last entry. A run
            // closes there or where the next entry differs: eight equal entries become one with "
            // x8", a single entry gets no suffix, and an empty log gives an empty result.
            if (i + 1 == gallery_.raised.size() || gallery_.raised[i + 1] != gallery_.raised[i]) {
                runs.push_back(gallery_.raised[i] + (count > 1 ? L" x" + std::to_wstring(count) : L""));
                count = 0;
            }
        }
        return runs;
    }

    // Held by value, so it is still alive when TearDown destroys its window.
    InputGallery gallery_;
};

// One long run in which the steps build on each other: focus, texts, current page and log carry
// over from step to step. Adding, removing or moving a step also changes the expected log at the
// end.
TEST_F(InputControlsGallery, EveryStateThroughRealInput)
{
    auto* tipEdit = Find<ui::CEditUI>(L"e_tip");
    auto* passwordEdit = Find<ui::CEditUI>(L"e_password");
    auto* numberEdit = Find<ui::CEditUI>(L"e_number");
    auto* pages = Find<ui::CTabLayoutUI>(L"pages");
    auto* agreement = Find<ui::CRichEditUI>(L"agreement");
    ASSERT_NE(nullptr, tipEdit);
    ASSERT_NE(nullptr, pages);
    ASSERT_NE(nullptr, agreement);
    ASSERT_TRUE(agreement->HasTextServices());
    // A spot on the status bar, outside the pages. Parking the pointer there keeps a hover picture
    // from spoiling the normal border colours read next. The point is kept and used again before
    // the last picture.
    const POINT away = Screen(L"status", 500, 10);
    ASSERT_TRUE(XInput::MoveTo(away));
    ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());

    // The edit page: tip text, text, password stars, number-only tip, disabled.
    EXPECT_EQ(0, pages->CurrentPage());
    EXPECT_EQ(0x383846u, EditEdge(L"e_tip"));       // edit_normal.png's border
    EXPECT_EQ(0x2B2B34u, EditEdge(L"e_disabled"));  // edit_disable.png's border
    Shot("gallery_edit_page");

    // Hot: the pointer over an edit.
    ASSERT_TRUE(XInput::MoveTo(Screen(L"e_text")));
    EXPECT_TRUE(PumpUntil([&] { return (Find<ui::CEditUI>(L"e_text")->GetEditState() & ui::CEditUI::kStateHot) != 0; }));
    EXPECT_EQ(0x565669u, EditEdge(L"e_text"));  // edit_hover.png's border
    Shot("gallery_edit_hot");

    // Focused: a click opens the native edit; typing and Enter.
    ASSERT_TRUE(XInput::Click(Screen(L"e_tip")));
    // The native edit exists while the control has the focus, so a non-null window shows that the
    // click arrived. The next edit's click checks that this one has been closed again.
    ASSERT_TRUE(PumpUntil([&] { return tipEdit->GetHostedWindow() != nullptr; }));
    EXPECT_EQ(0x6657F0u, EditEdge(L"e_tip"));  // edit_focus.png's border
    ASSERT_TRUE(Type(L"Vantor 9"));
    EXPECT_TRUE(PumpUntil([&] { return tipEdit->GetDisplayText() == L"Vantor 9"; }));
    ASSERT_TRUE(XInput::Key(L"Return"));
    // The empty test must stand before back(), which may not be called on an empty vector.
    EXPECT_TRUE(PumpUntil([&] { return !gallery_.raised.empty() && gallery_.raised.back() == L"return:e_tip"; }));
    EXPECT_TRUE(tipEdit->GetDisplayText() == L"Vantor 9");
    Shot("gallery_edit_typing");

    // Password: the native edit masks what is typed.
    ASSERT_TRUE(XInput::Click(Screen(L"e_password")));
    ASSERT_TRUE(PumpUntil([&] { return passwordEdit->GetHostedWindow() != nullptr; }));
    EXPECT_EQ(nullptr, tipEdit->GetHostedWindow());
    // A click puts the caret where it lands. End moves it behind the existing "vantor", so that
    // the four letters typed give "vantorpass". GetDisplayText returns the real characters, not
    // the mask.
    ASSERT_TRUE(XInput::Key(L"End"));
    ASSERT_TRUE(Type(L"pass"));
    EXPECT_TRUE(PumpUntil([&] { return passwordEdit->GetDisplayText() == L"vantorpass"; }));
    Shot("gallery_edit_password");

    // Number only. (Letters are refused with a beep, which takes Wine's sound
    // output under Xvfb and the test's standard output with it: the unit
    // tests refuse them through messages instead.)
    ASSERT_TRUE(XInput::Click(Screen(L"e_number")));
    ASSERT_TRUE(PumpUntil([&] { return numberEdit->GetHostedWindow() != nullptr; }));
    ASSERT_TRUE(Type(L"1234"));
    EXPECT_TRUE(PumpUntil([&] { return numberEdit->GetDisplayText() == L"1234"; }));
    // Pumps on after the text has matched, so a late change to it would be caught by the second
    // check.
    Pump(200);
    EXPECT_TRUE(numberEdit->GetDisplayText() == L"1234");
    Shot("gallery_edit_number");

    // The agreement page: the read-only rich edit, scrolled by the wheel.
    ASSERT_TRUE(XInput::Click(Screen(L"tab_agreement")));
    ASSERT_TRUE(PumpUntil([&] { return pages->CurrentPage() == 1; }));
    // Leaving the page must also close the native edit, which as a real window would otherwise
    // stay on top of the new page.
    EXPECT_EQ(nullptr, numberEdit->GetHostedWindow());
    ui::CScrollBarUI* bar = agreement->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(0, bar->GetScrollValue());
    Shot("gallery_richedit_top");
    ASSERT_TRUE(XInput::MoveTo(Screen(L"agreement")));
    // Under X, button 5 is one notch of the wheel downwards and button 4 one upwards. The notches
    // go to what lies under the pointer, so the pointer is moved over the agreement first.
    for (int notch = 0; notch < 6; ++notch) {
        ASSERT_TRUE(XInput::Xdotool(L"click 5"));
    }
    EXPECT_TRUE(PumpUntil([&] { return bar->GetScrollValue() >= 60; }));
    LRESULT firstLine = 0;
    // Asks the text itself, not the bar. Lines count from zero, so 4 means that at least four
    // lines have gone off the top.
    agreement->SendToTextServices(EM_GETFIRSTVISIBLELINE, 0, 0, &firstLine);
    EXPECT_GE(firstLine, 4);
    Shot("gallery_richedit_scrolled");
    // Keys reach the focused rich edit: Ctrl+End goes to the end of the text.
    // (No typing here: Wine beeps for keys a read-only text refuses, and its
    // sound output may end the process.)
    ASSERT_TRUE(XInput::Click(Screen(L"agreement")));
    EXPECT_TRUE(PumpUntil([&] { return agreement->HasFocus(); }));
    ASSERT_TRUE(XInput::Key(L"ctrl+End"));
    // GetValueRange is the largest scroll value, so equality means the very end has been reached.
    EXPECT_TRUE(PumpUntil([&] { return bar->GetScrollValue() == bar->GetValueRange(); }));
    EXPECT_EQ(AgreementText().size() - 14, static_cast<size_t>(agreement->TextLength()));  // CR LF kept as CR
    Shot("gallery_richedit_end");
    // Taken before the wheel turns back up. The pointer is still over the text from the click, so
    // the two notches need no new move.
    const int atEnd = bar->GetScrollValue();
    ASSERT_TRUE(XInput::Xdotool(L"click 4"));
    ASSERT_TRUE(XInput::Xdotool(L"click 4"));
    EXPECT_TRUE(PumpUntil([&] { return bar->GetScrollValue() < atEnd; }));

    // The about page, then back to the edits, which kept their texts.
    ASSERT_TRUE(XInput::Click(Screen(L"tab_about")));
    ASSERT_TRUE(PumpUntil([&] { return pages->CurrentPage() == 2; }));
    // Counts the raw entries, before Collapsed folds runs: the typing in e_tip alone adds eight.
    Find<ui::CLabelUI>(L"summary")->SetDisplayText(
        (std::to_wstring(gallery_.raised.size()) + L" notifications so far").c_str());
    Pump(100);
    Shot("gallery_about_page");
    ASSERT_TRUE(XInput::Click(Screen(L"tab_edit")));
    ASSERT_TRUE(PumpUntil([&] { return pages->CurrentPage() == 0; }));
    ASSERT_TRUE(XInput::MoveTo(away));
    ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
    EXPECT_TRUE(tipEdit->GetDisplayText() == L"Vantor 9");
    Shot("gallery_edit_page_back");

    // The counts are keystrokes: eight for "Vantor 9", four for "pass" and four for "1234". Return
    // and End change no text. The whole log is compared, so one extra notification from an option,
    // an edit or the pages fails the test too.
    const std::vector<std::wstring> expected = {
        L"textchanged:e_tip x8",
        L"return:e_tip",
        L"textchanged:e_password x4",
        L"textchanged:e_number x4",
        L"selectchanged:tab_agreement",
        L"tabselect:pages(1,0)",
        L"selectchanged:tab_about",
        L"tabselect:pages(2,1)",
        L"selectchanged:tab_edit",
        L"tabselect:pages(0,2)",
    };
    EXPECT_EQ(expected, Collapsed());
}

}  // namespace
namespace {
}
