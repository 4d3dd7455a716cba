/*
 * Exercises the rich edit control first on its own and then inside a test window. The stand-alone
 * tests read the defaults and the effect of single layout attributes. The window fixtures
 * configure an edit, fill it with text and only then create the window, because the text services
 * are made when the control joins one. Input goes in as window messages, or straight to the
 * control where a test needs that. Results are read back from the text, the scroll bar, the event
 * log, the recorded messages and painted pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/edit_window_fixture.h"
#include "support/hang_guard.h"
#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CControlUI;
using SkinUI::CRichEditUI;
using SkinUI::CScrollBarUI;
using SkinUI::CVerticalLayoutUI;
using testing_support::ControlsWindow;
using testing_support::DisposeOnExit;

namespace {

// The agreement text: long, Chinese and English, many paragraphs.
std::wstring AgreementText()
{
    std::wstring text;
    for (int i = 1; i <= 30; ++i) {
        // Each clause ends in CRLF, so the text holds 30 paragraph breaks, and tests that compare
        // against the stored form must pass it through AsStored first.
        text += L"第" + std::to_wstring(i) + L"条 用户协议 User agreement clause " + std::to_wstring(i) +
                L": 本软件按现状提供, the software is provided as is.\r\n";
    }
    return text;
}

// The text services keep paragraphs ending in a single CR.
std::wstring AsStored(std::wstring text)
{
    // Erasing at + 1 drops the LF and leaves the CR in place, so the search can go on from the
    // same position. "a\r\nb" is found at 1, loses index 2 and becomes "a\rb".
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at)) {
        text.erase(at + 1, 1);
    }
    return text;
}

TEST(RichEdit, DefaultsAndIdentity)
{
    DisposeOnExit<CRichEditUI> edit(new CRichEditUI);
    EXPECT_STREQ(L"RichEdit", edit->GetTypeName());
    EXPECT_EQ(static_cast<void*>(edit.get()), edit->LookupInterface(L"RichEdit"));
    EXPECT_NE(nullptr, edit->LookupInterface(L"Container"));
    // The interface name is matched with its exact case, so the lower-case spelling finds nothing.
    EXPECT_EQ(nullptr, edit->LookupInterface(L"richedit"));
    EXPECT_TRUE(edit->KeepsTabKey());
    EXPECT_TRUE(edit->KeepsReturnKey());
    EXPECT_TRUE(edit->KeepsCtrlReturnKey());
    EXPECT_TRUE(edit->IsTransparentBack());
    EXPECT_TRUE(edit->IsRichText());
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_EQ(-1, edit->FontIndex());
    EXPECT_EQ(32767, edit->TextLimit());
    // Multiline is the only style bit set by default. The attribute table below builds its
    // expected styles on this value.
    EXPECT_EQ(static_cast<DWORD>(ES_MULTILINE), edit->TextServicesStyle());
    EXPECT_FALSE(edit->HasTextServices());  // made when it joins a window
    EXPECT_TRUE(edit->RepaintsOnViewChange());
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorWantsSetCursor), edit->GetBehaviorFlags());
    // A disabled edit gives up its set-cursor request, which leaves no behaviour flag at all.
    edit->SetUsable(false);
    EXPECT_EQ(0u, edit->GetBehaviorFlags());
}

TEST(RichEdit, AttributeTable)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* value;
        std::function<bool(CRichEditUI&)> holds;
    };
    // Every new edit starts with this bit, so the rows compare the whole style against it. That
    // way a row also fails when an attribute sets or clears a bit it should not touch.
    const DWORD multi = ES_MULTILINE;
    // The rows pin how values are read as well as what they set. Most switches turn on only for
    // the exact word "true", so "yes", "TRUE" and "1" count as off, while multiline is cleared
    // only by the exact word "false" and ignores "no".
    const Row rows[] = {
        {L"vscrollbar", L"true", [=](CRichEditUI& e) {
             // One attribute has two effects here: it sets the scroll style bits for the text
             // services and creates the scroll bar control that the user sees.
             return e.TextServicesStyle() == (multi | WS_VSCROLL | ES_DISABLENOSCROLL) && e.GetVertScrollBar();
         }},
        {L"vscrollbar", L"yes", [=](CRichEditUI& e) {
             return e.TextServicesStyle() == multi && e.GetVertScrollBar() == nullptr;
         }},
        {L"autovscroll", L"true", [=](CRichEditUI& e) { return e.TextServicesStyle() == (multi | ES_AUTOVSCROLL); }},
        {L"autovscroll", L"TRUE", [=](CRichEditUI& e) { return e.TextServicesStyle() == multi; }},
        {L"hscrollbar", L"true", [=](CRichEditUI& e) {
             return e.TextServicesStyle() == (multi | WS_HSCROLL | ES_DISABLENOSCROLL) && e.GetHorzScrollBar();
         }},
        {L"autohscroll", L"true", [=](CRichEditUI& e) { return e.TextServicesStyle() == (multi | ES_AUTOHSCROLL); }},
        {L"wanttab", L"false", [](CRichEditUI& e) { return !e.KeepsTabKey(); }},
        {L"wanttab", L"1", [](CRichEditUI& e) { return !e.KeepsTabKey(); }},
        {L"wantreturn", L"false", [](CRichEditUI& e) { return !e.KeepsReturnKey(); }},
        {L"wantctrlreturn", L"false", [](CRichEditUI& e) { return !e.KeepsCtrlReturnKey(); }},
        {L"wantctrlreturn", L"true", [](CRichEditUI& e) { return e.KeepsCtrlReturnKey(); }},
        {L"transparent", L"false", [](CRichEditUI& e) { return !e.IsTransparentBack(); }},
        {L"rich", L"no", [](CRichEditUI& e) { return !e.IsRichText(); }},
        {L"multiline", L"false", [](CRichEditUI& e) { return e.TextServicesStyle() == 0; }},
        {L"multiline", L"no", [=](CRichEditUI& e) { return e.TextServicesStyle() == multi; }},
        {L"readonly", L"true", [=](CRichEditUI& e) {
             // Both the flag and the style bit are checked, because the control answers IsReadOnly
             // while the text services are set up from the style.
             return e.IsReadOnly() && e.TextServicesStyle() == (multi | ES_READONLY);
         }},
        {L"readonly", L"false", [=](CRichEditUI& e) { return !e.IsReadOnly() && e.TextServicesStyle() == multi; }},
        {L"password", L"true", [=](CRichEditUI& e) { return e.TextServicesStyle() == (multi | ES_PASSWORD); }},
        {L"align", L"center", [=](CRichEditUI& e) { return e.TextServicesStyle() == (multi | ES_CENTER); }},
        {L"align", L"centerright", [=](CRichEditUI& e) { return e.TextServicesStyle() == (multi | ES_RIGHT); }},
        {L"align", L"middle", [=](CRichEditUI& e) { return e.TextServicesStyle() == multi; }},
        {L"font", L"3", [](CRichEditUI& e) { return e.FontIndex() == 3; }},
        {L"font", L"x", [](CRichEditUI& e) { return e.FontIndex() == 0; }},
        {L"textcolor", L"  #FF8C80FF", [](CRichEditUI& e) { return e.TextColorValue() == 0xFF8C80FF; }},
        {L"textcolor", L"FFB8B8BA", [](CRichEditUI& e) { return e.TextColorValue() == 0xFFB8B8BA; }},
        {L"textcolor", L"#nothex", [](CRichEditUI& e) { return e.TextColorValue() == 0; }},
        {L"textpadding", L"14,4,2,4", [](CRichEditUI& e) {
             // The four numbers are read as left, top, right, bottom.
             const RECT m = e.TextMargins();
             return m.left == 14 && m.top == 4 && m.right == 2 && m.bottom == 4;
         }},
        {L"textpadding", L"14", [](CRichEditUI& e) {
             // A short list fills the sides from the left and leaves the others at zero.
             const RECT m = e.TextMargins();
             return m.left == 14 && m.top == 0 && m.right == 0 && m.bottom == 0;
         }},
        {L"textpadding", L"", [](CRichEditUI& e) { return e.TextMargins().left == 0; }},
        // Anything else is the container's.
        {L"inset", L"1,2,3,4", [](CRichEditUI& e) { return e.GetInsetRect().bottom == 4; }},
        {L"name", L"protocoledit", [](CRichEditUI& e) { return e.GetControlName() == L"protocoledit"; }},
    };
    for (const Row& row : rows) {
        // Each row gets its own edit, since style bits set by one row would otherwise still be
        // there for the next.
        DisposeOnExit<CRichEditUI> edit(new CRichEditUI);
        edit->ApplyAttribute(row.name, row.value);
        EXPECT_TRUE(row.holds(*edit.get())) << row.name << "=\"" << row.value << "\"";
    }
}

// Records what reaches the text services.
class RecordingRichEdit : public CRichEditUI {
public:
    // The message is noted before it is passed on, so it is counted even if the base class refuses
    // it. Calls made by a test itself, such as line queries, are recorded too.
    HRESULT SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        messages.push_back({message, wParam});
        return CRichEditUI::SendToTextServices(message, wParam, lParam, result);
    }
    int Seen(UINT message) const
    {
        int count = 0;
        for (const auto& entry : messages) {
            // The comparison adds 1 for a match and 0 otherwise.
            count += entry.first == message;
        }
        return count;
    }
    // Message and wParam in order of arrival. Tests clear this before the step they want to count.
    std::vector<std::pair<UINT, WPARAM>> messages;
};

// The read-only agreement of the installer's layout for old systems.
class AgreementWindow : public ::testing::Test {
protected:
    // The default string makes the read-only agreement. A derived fixture passes its own string,
    // which replaces this one completely rather than adding to it.
    explicit AgreementWindow(const wchar_t* attributes =
                                 L"name=\"protocoledit\" multiline=\"true\" vscrollbar=\"true\" "
                                 L"autovscroll=\"true\" rich=\"true\" readonly=\"true\" textpadding=\"14,4,2,4\" "
                                 L"textcolor=\"#FFB8B8BA\" bkcolor=\"#FF1E1E28\" height=\"150\"")
    {
        root_ = new CVerticalLayoutUI;
        root_->ApplyAttributeString(L"bkcolor=\"#FF17171F\" inset=\"10,10,10,10\"");
        edit_ = new RecordingRichEdit;
        edit_->ApplyAttributeString(attributes);
        // There is no window yet, so the control has to hold on to this text until its text
        // services exist.
        edit_->SetDisplayText(AgreementText().c_str());
        root_->AppendChild(edit_);
        // This must stay the last step. Joining the window creates the text services, and they
        // take up the attributes and text set above.
        window_ = std::make_unique<ControlsWindow>(320, 200, root_);
    }

    HWND hwnd() { return window_->host().hwnd(); }
    // Forty pixels in from the corner is past the 14 and 4 pixels of padding, so a click here
    // lands on the text.
    POINT Inside() const { return POINT{edit_->GetBounds().left + 40, edit_->GetBounds().top + 40}; }
    void Click(POINT at)
    {
        // Button messages carry client coordinates, so the point goes in unchanged. The short pump
        // afterwards lets posted work finish before the test looks at the result.
        SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        window_->host().PumpFor(20);
    }
    void Wheel(POINT at, bool down, WORD keys = 0)
    {
        POINT screen = at;
        // Unlike the button messages, WM_MOUSEWHEEL carries screen coordinates, so the point must
        // be converted or the wheel would hit another place.
        ClientToScreen(hwnd(), &screen);
        // A negative delta turns the wheel towards the user, which scrolls down. Each call is
        // exactly one notch.
        SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(keys, down ? -WHEEL_DELTA : WHEEL_DELTA),
                     MAKELPARAM(screen.x, screen.y));
        window_->host().PumpFor(20);
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text) {
            // Only the character message is sent, with no key-down before it, so handling tied to
            // WM_KEYDOWN is not exercised by this helper.
            SendMessageW(hwnd(), WM_CHAR, ch, 1);
        }
    }
    int Count(const wchar_t* type) const { return window_->Count(type); }

    CVerticalLayoutUI* root_ = nullptr;
    RecordingRichEdit* edit_ = nullptr;
    std::unique_ptr<ControlsWindow> window_;
};

TEST_F(AgreementWindow, HoldsTheTextAndShowsAScrollBarForIt)
{
    ASSERT_TRUE(edit_->HasTextServices());
    // It opens at the first line although the text came before any layout.
    LRESULT firstLine = -1;
    edit_->SendToTextServices(EM_GETFIRSTVISIBLELINE, 0, 0, &firstLine);
    EXPECT_EQ(0, firstLine);
    // Thirty paragraph breaks shrink from two characters to one, so the stored text is 30
    // characters shorter than the text that was set.
    const std::wstring stored = AsStored(AgreementText());
    EXPECT_EQ(static_cast<int>(stored.size()), edit_->TextLength());
    EXPECT_EQ(stored, std::wstring(edit_->GetDisplayText().GetData()));
    CScrollBarUI* bar = edit_->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsShown());
    // The range is the height that does not fit into the view, so more than 300 means that over
    // 300 pixels of text lie below the 150-pixel edit.
    EXPECT_GT(bar->GetValueRange(), 300);
    EXPECT_EQ(0, bar->GetScrollValue());
    // The bar lies at the right edge; the text area keeps the padding.
    const RECT bounds = edit_->GetBounds();
    // The bar takes its width from the right side first, and the right padding of 2 is then
    // measured from the bar's left edge instead of the edit's.
    EXPECT_EQ(bounds.right, bar->GetBounds().right);
    const RECT client = edit_->TextHost()->ClientRect();
    EXPECT_EQ(bounds.left + 14, client.left);
    EXPECT_EQ(bounds.top + 4, client.top);
    EXPECT_EQ(bar->GetBounds().left - 2, client.right);
}

TEST_F(AgreementWindow, ANarrowerEditLaysItsLinesOutAgainAtOnce)
{
    LRESULT wide = 0;
    edit_->SendToTextServices(EM_GETLINECOUNT, 0, 0, &wide);
    const int rangeWide = edit_->GetVertScrollBar()->GetValueRange();
    RECT narrower = edit_->GetBounds();
    narrower.right = narrower.left + (narrower.right - narrower.left) / 2;
    // No messages are pumped between this call and the queries below, so the new line breaks and
    // the new range must be in place when SetBounds returns.
    edit_->SetBounds(narrower, false);
    LRESULT narrow = 0;
    edit_->SendToTextServices(EM_GETLINECOUNT, 0, 0, &narrow);
    // Half the width wraps the same clauses into more lines, and more lines make the text taller,
    // so the scroll range has to grow with the count.
    EXPECT_GT(narrow, wide);
    EXPECT_GT(edit_->GetVertScrollBar()->GetValueRange(), rangeWide);
}

TEST_F(AgreementWindow, TypingChangesNothingInAReadOnlyEdit)
{
    Click(Inside());
    // Without focus the keys would not reach the edit, and the checks below would pass without
    // proving anything about read-only.
    ASSERT_TRUE(edit_->HasFocus());
    Type(L"xyz");
    // Delete is sent as a key-down because it produces no character, so it reaches the edit by a
    // different path than the typed letters.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(AsStored(AgreementText()), std::wstring(edit_->GetDisplayText().GetData()));
    EXPECT_EQ(0, Count(L"textchanged"));
}

TEST_F(AgreementWindow, TheWheelScrollsThroughTheContainerAndCtrlWheelDoesNot)
{
    CScrollBarUI* bar = edit_->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    // Setting up the window has already sent messages, and the counts below must cover the wheel
    // steps alone.
    edit_->messages.clear();
    Wheel(Inside(), true);
    const int afterOne = bar->GetScrollValue();
    EXPECT_GT(afterOne, 0);
    LRESULT firstLine = 0;
    edit_->SendToTextServices(EM_GETFIRSTVISIBLELINE, 0, 0, &firstLine);
    EXPECT_GT(firstLine, 0);
    Wheel(Inside(), true);
    EXPECT_GT(bar->GetScrollValue(), afterOne);
    Wheel(Inside(), false);
    // One notch up undoes exactly one notch down, so the bar returns to the value it had after the
    // first step.
    EXPECT_EQ(afterOne, bar->GetScrollValue());
    // A plain notch is the container's line step; Ctrl+wheel goes to the
    // text services as it is.
    EXPECT_EQ(0, edit_->Seen(WM_MOUSEWHEEL));
    // Two notches down and one up make three line steps, one WM_VSCROLL for each notch.
    EXPECT_EQ(3, edit_->Seen(WM_VSCROLL));
    EXPECT_EQ(static_cast<WPARAM>(SB_LINEUP), edit_->messages.back().second);
    Wheel(Inside(), true, MK_CONTROL);
    EXPECT_EQ(1, edit_->Seen(WM_MOUSEWHEEL));
    // The count stays at 3, so the Ctrl notch was not turned into a line step as well.
    EXPECT_EQ(3, edit_->Seen(WM_VSCROLL));
}

TEST_F(AgreementWindow, ScrollStepsMoveTheTextAndTheBar)
{
    CScrollBarUI* bar = edit_->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    edit_->ScrollToBottom();
    // The range already leaves out the visible height, so the bottom is reached when the value
    // equals the range.
    EXPECT_EQ(bar->GetValueRange(), bar->GetScrollValue());
    edit_->ScrollToTop();
    EXPECT_EQ(0, bar->GetScrollValue());
    edit_->ScrollPageDown();
    const int page = bar->GetScrollValue();
    // A page is close to the height of the 150-pixel edit, so the bound is loose enough not to
    // depend on the exact line height.
    EXPECT_GT(page, 100);
    edit_->ScrollLineUp();
    EXPECT_LT(bar->GetScrollValue(), page);
    edit_->SetScrollOffset(SIZE{0, 57});
    // The offset is kept to the pixel and not rounded to a line start.
    EXPECT_EQ(57, bar->GetScrollValue());
    LRESULT firstLine = 0;
    edit_->SendToTextServices(EM_GETFIRSTVISIBLELINE, 0, 0, &firstLine);
    EXPECT_GT(firstLine, 1);
}

TEST_F(AgreementWindow, ThePaintedTextCoversTheTextArea)
{
    // Painting must be finished before pixels are read from the screen.
    window_->Settle();
    const RECT client = edit_->TextHost()->ClientRect();
    int ink = 0;
    for (int y = client.top; y < client.top + 40; ++y) {
        // Every second pixel in a 200 by 40 area is sampled, which gives 4000 samples. Pixels that
        // differ from the background colour count as text.
        for (int x = client.left; x < client.left + 200; x += 2) {
            ink += window_->host().ScreenPixel(x, y) != 0x1E1E28u;
        }
    }
    EXPECT_GT(ink, 100);
    // Below the text services' rectangle only the background is painted.
    EXPECT_EQ(0x1E1E28u, window_->host().ScreenPixel(client.left - 8, client.top + 20));
}

// An edit that accepts typing. Its attribute string has no read-only flag and no padding, leaves
// multiline at its default and gives up the Enter key.
class EditableWindow : public AgreementWindow {
protected:
    EditableWindow() : AgreementWindow(L"vscrollbar=\"true\" wantreturn=\"false\" height=\"150\"") {}
};

TEST_F(EditableWindow, TypingRaisesTextChangedPerChange)
{
    edit_->SetDisplayText(L"");
    // The log is cleared after the text is emptied, so anything logged by that change stays out of
    // the count.
    window_->log().entries.clear();
    Click(Inside());
    ASSERT_TRUE(edit_->HasFocus());
    Type(L"abc");
    // Each character is its own change, so three characters give three events rather than one for
    // the whole run.
    EXPECT_EQ(3, Count(L"textchanged"));
    EXPECT_TRUE(edit_->GetDisplayText() == L"abc");
    // Unicode text set through the control.
    edit_->SetDisplayText(L"中文与English");
    EXPECT_TRUE(edit_->GetDisplayText() == L"中文与English");
}

TEST_F(EditableWindow, EnterIsAnnouncedInsteadOfInsertedWhenNotKept)
{
    edit_->SetDisplayText(L"ab");
    Click(Inside());
    window_->log().entries.clear();
    SendMessageW(hwnd(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(1, Count(L"return"));
    EXPECT_EQ(0, Count(L"textchanged"));
    // The length is still that of "ab", so the key was announced but did not add a paragraph
    // break.
    EXPECT_EQ(2, edit_->TextLength());
}

TEST_F(EditableWindow, CtrlEnterIsAnnouncedWhileEnterBreaksTheLine)
{
    // The two keys are swapped compared with the fixture's setting: plain Enter is now kept by the
    // edit and Ctrl+Enter is announced.
    edit_->SetKeepsReturnKey(true);
    edit_->SetKeepsCtrlReturnKey(false);
    edit_->SetDisplayText(L"ab");
    Click(Inside());
    // The caret goes behind "ab", so the later Enter appends a break and has no selection to
    // replace.
    edit_->SelectRange(2, 2);
    window_->log().entries.clear();

    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as held down. A sent message does not change the key state, so Ctrl
    // has to be set in this thread's table by hand.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    LRESULT result = 0;
    edit_->SendToTextServices(WM_KEYDOWN, VK_RETURN, 1, &result);
    // Ctrl must be released again before the next part, or the plain Enter below would count as
    // Ctrl+Enter.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(1, Count(L"return"));
    EXPECT_EQ(2, edit_->TextLength());

    SendMessageW(hwnd(), WM_KEYDOWN, VK_RETURN, 1);
    // The key-down and the character are both sent, as a real key press would do through the
    // message loop.
    SendMessageW(hwnd(), WM_CHAR, L'\r', 1);
    EXPECT_EQ(1, Count(L"return"));
    // The break is stored as a single CR, so the length goes from 2 to 3.
    EXPECT_EQ(3, edit_->TextLength());
    EXPECT_GE(Count(L"textchanged"), 1);
}

TEST_F(EditableWindow, ReadOnlySetAfterTheTextServicesExistChangesNothing)
{
    edit_->SetDisplayText(L"");
    // In the agreement fixture the attribute comes before the window, here it comes after. The
    // flag follows it, yet the typed text is still taken in.
    edit_->ApplyAttribute(L"readonly", L"true");
    EXPECT_TRUE(edit_->IsReadOnly());
    Click(Inside());
    Type(L"ok");
    EXPECT_TRUE(edit_->GetDisplayText() == L"ok");
}

TEST_F(EditableWindow, KeysGoToTheTextServicesOnlyWhileFocused)
{
    edit_->SetDisplayText(L"");
    // Moving the focus to nothing leaves the window itself able to receive WM_CHAR, so only the
    // edit's own focus decides whether the text arrives.
    window_->manager().MoveFocus(nullptr, true);
    Type(L"no");
    EXPECT_TRUE(edit_->GetDisplayText().IsEmptyText());
    Click(Inside());
    Type(L"yes");
    EXPECT_TRUE(edit_->GetDisplayText() == L"yes");
}

TEST_F(EditableWindow, AClickOnAControlCoveringTheEditIsNotTaken)
{
    auto* cover = new CControlUI;
    cover->ApplyAttributeString(L"float=\"true\" pos=\"20,20,120,80\" bkcolor=\"#FF303040\"");
    root_->AppendChild(cover);
    window_->Settle();
    const POINT covered = {cover->GetBounds().left + 10, cover->GetBounds().top + 10};
    // Confirms that the cover is the topmost control at this point. Otherwise the click would not
    // test a covered edit.
    ASSERT_EQ(cover, window_->manager().ControlAtPoint(covered));
    Click(covered);
    EXPECT_FALSE(edit_->HasFocus());
    // This point lies to the right of the cover and below its upper part, so the edit itself is
    // hit and takes the focus.
    Click(POINT{edit_->GetBounds().left + 200, edit_->GetBounds().top + 120});
    EXPECT_TRUE(edit_->HasFocus());
}

// Catches the WM_NOTIFY that the rich edit sends to its host window.
class NotifyCatcher : public SkinUI::IMessageFilterUI {
public:
    LRESULT FilterMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) override
    {
        if (message == WM_NOTIFY) {
            // The structures sent with WM_NOTIFY start with an NMHDR, so the cast works for each
            // code. The values are copied because the structure belongs to the sender.
            codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
            from = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
            // Marking the message as handled keeps it from going any further.
            handled = true;
        }
        return 0;
    }
    std::vector<UINT> codes;
    HWND from = nullptr;
};

TEST_F(EditableWindow, TextServicesNotificationsReachTheHostWindow)
{
    NotifyCatcher catcher;
    // The manager is given a pointer to a local object, so the filter has to be unregistered
    // before the test ends.
    window_->manager().RegisterMessageFilter(&catcher);
    struct Row {
        DWORD code;
        bool forwarded;
    };
    // Codes marked true are passed on to the host window as WM_NOTIFY. The others must stay inside
    // the control.
    const Row rows[] = {
        {EN_SELCHANGE, true}, {EN_LINK, true},   {EN_PROTECTED, true},  {EN_MSGFILTER, true},
        {EN_DRAGDROPDONE, true}, {EN_UPDATE, false}, {EN_HSCROLL, false}, {0x705, false},
    };
    for (const Row& row : rows) {
        catcher.codes.clear();
        // ENLINK begins with the notification header, and the header is all this test reads, so
        // one zeroed structure serves every row.
        ENLINK data = {};
        edit_->HandleTextNotify(row.code, &data);
        if (row.forwarded) {
            // This has to be an ASSERT, because the next line reads the first element.
            ASSERT_EQ(1u, catcher.codes.size()) << std::hex << row.code;
            EXPECT_EQ(row.code, catcher.codes[0]);
            EXPECT_EQ(hwnd(), catcher.from);
            // The control fills in the header of the caller's own structure, so the code can be
            // read back from it here.
            EXPECT_EQ(row.code, data.nmhdr.code);
        } else {
            EXPECT_TRUE(catcher.codes.empty()) << std::hex << row.code;
        }
    }
    // Without data nothing is sent.
    catcher.codes.clear();
    edit_->HandleTextNotify(EN_SELCHANGE, nullptr);
    EXPECT_TRUE(catcher.codes.empty());
    window_->manager().UnregisterMessageFilter(&catcher);

    // EN_CHANGE is the control's own notification.
    window_->log().entries.clear();
    // Unlike the forwarded codes, this one needs no data: it becomes the control's own event even
    // with a null pointer.
    edit_->HandleTextNotify(EN_CHANGE, nullptr);
    EXPECT_EQ(1, Count(L"textchanged"));
}

TEST(RichEditLifetime, DisposingAnInitialisedEditReleasesItsHostAndFilter)
{
    testing_support::DestroyWatch destroyWatch;  // outlives the window's controls
    auto* root = new CVerticalLayoutUI;
    auto* edit = new CRichEditUI;
    edit->SetDisplayText(L"bye");
    destroyWatch.Watch(edit);
    root->AppendChild(edit);
    ControlsWindow window(200, 100, root);
    ASSERT_TRUE(edit->HasTextServices());
    // The edit is given the focus first, so its removal is tested while it is the active target
    // for keys.
    window.manager().MoveFocus(edit, true);
    // From here on the edit must not be used through its pointer, since pumping messages will
    // destroy it.
    root->RemoveChild(edit);
    // The delayed clean-up disposes it.
    ASSERT_TRUE(window.host().PumpUntil([&] { return destroyWatch.destroyed == 1; },
                                        testing_support::kEventHangGuardMs));
    // Messages after the edit is gone reach no filter of it.
    SendMessageW(window.host().hwnd(), WM_CHAR, 'x', 1);
    // The mouse move takes another route through the window than the character, and neither may
    // reach the disposed edit.
    SendMessageW(window.host().hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    window.Settle();
    EXPECT_EQ(0, root->GetChildCount());
}

}  // namespace
