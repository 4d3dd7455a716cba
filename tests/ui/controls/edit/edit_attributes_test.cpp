/*
 * Checks the edit control's settings while it has no manager and no native window: its defaults,
 * what attribute strings turn into, and how its text is stored. Attributes go in as name and value
 * strings and are read back through the typed getters, so the parsing and the setters are tested
 * together. Every edit is created inside a wrapper for the length of one test or one table row, so
 * no setting carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/probe_control.h"
#include "ui/controls/edit/edit_ui.h"

using SkinUI::CEditUI;
using testing_support::DisposeOnExit;

namespace {

TEST(EditBox, DefaultsAndIdentity)
{
    DisposeOnExit<CEditUI> edit(new CEditUI);
    EXPECT_STREQ(L"Edit", edit->GetTypeName());
    EXPECT_EQ(edit.get(), edit->LookupInterface(L"Edit"));
    EXPECT_NE(nullptr, edit->LookupInterface(L"Label"));
    // Interface names are matched with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(nullptr, edit->LookupInterface(L"edit"));
    EXPECT_EQ(255, edit->GetMaxChar());
    EXPECT_EQ(L'*', edit->GetPasswordChar());
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_FALSE(edit->IsPasswordMode());
    EXPECT_FALSE(edit->IsNumberOnly());
    EXPECT_FALSE(edit->IsAutoSelectAll());
    EXPECT_EQ(0xFF34343Au, edit->GetNativeBackColor());
    EXPECT_EQ(0xFFFFFFFFu, edit->GetCaretColor());
    EXPECT_EQ(0xFF000000u, edit->GetTipColor());
    // These margins inset the text from the control's bounds on each side; the textpadding row in
    // the table below replaces them.
    const RECT margins = edit->GetTextMargins();
    EXPECT_EQ(4, margins.left);
    EXPECT_EQ(3, margins.top);
    EXPECT_EQ(4, margins.right);
    EXPECT_EQ(3, margins.bottom);
    EXPECT_EQ(nullptr, edit->GetHostedWindow());
    // No manager, no tab stop unless keyboard-enabled; always the cursor.
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorWantsSetCursor), edit->GetBehaviorFlags());
    edit->SetAcceptsKeyboard(true);
    EXPECT_EQ(static_cast<UINT>(SkinUI::kUIBehaviorWantsSetCursor | SkinUI::kUIBehaviorTabStop),
              edit->GetBehaviorFlags());
    // Disabling wins over the keyboard setting made above: both flags go, the cursor one included.
    edit->SetUsable(false);
    EXPECT_EQ(0u, edit->GetBehaviorFlags());
}

// Each row: an attribute with a valid or broken value and what the edit
// holds afterwards.
TEST(EditBox, AttributeTable)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* value;
        // Gets the edit after the attribute was applied and returns true if it holds the expected
        // state, so each row can look at whichever getter matters to it.
        std::function<bool(CEditUI&)> holds;
    };
    // Switches go on with the exact text "true"; "True", "1" and "yes" leave them off. A number is
    // read from its leading digits, so "12x" gives 12, while "abc" gives 0 and does not keep the
    // default of 255. A colour may come without the leading #, and a broken one such as "#zz"
    // becomes 0 and replaces the default.
    const Row rows[] = {
        {L"readonly", L"true", [](CEditUI& e) { return e.IsReadOnly(); }},
        {L"readonly", L"True", [](CEditUI& e) { return !e.IsReadOnly(); }},
        {L"readonly", L"1", [](CEditUI& e) { return !e.IsReadOnly(); }},
        {L"numberonly", L"true", [](CEditUI& e) { return (e.GetExtraNativeStyle() & ES_NUMBER) != 0; }},
        {L"numberonly", L"yes", [](CEditUI& e) { return e.GetExtraNativeStyle() == 0; }},
        {L"password", L"true", [](CEditUI& e) { return e.IsPasswordMode(); }},
        {L"password", L"", [](CEditUI& e) { return !e.IsPasswordMode(); }},
        {L"autoselall", L"true", [](CEditUI& e) { return e.IsAutoSelectAll(); }},
        {L"autoselall", L"false", [](CEditUI& e) { return !e.IsAutoSelectAll(); }},
        {L"maxchar", L"4", [](CEditUI& e) { return e.GetMaxChar() == 4; }},
        {L"maxchar", L"abc", [](CEditUI& e) { return e.GetMaxChar() == 0; }},
        {L"maxchar", L"12x", [](CEditUI& e) { return e.GetMaxChar() == 12; }},
        {L"nativebkcolor", L"#FF1E1E28", [](CEditUI& e) { return e.GetNativeBackColor() == 0xFF1E1E28; }},
        {L"nativebkcolor", L"00000000", [](CEditUI& e) { return e.GetNativeBackColor() == 0; }},
        {L"nativebkcolor", L"#zz", [](CEditUI& e) { return e.GetNativeBackColor() == 0; }},
        {L"caretcolor", L"#FF8C80FF", [](CEditUI& e) { return e.GetCaretColor() == 0xFF8C80FF; }},
        {L"hotbordercolor", L"#FF8C80FF", [](CEditUI& e) { return e.GetHoverBorderColor() == 0xFF8C80FF; }},
        {L"hotbordercolor", L"##FF", [](CEditUI& e) { return e.GetHoverBorderColor() == 0; }},
        {L"tipcolor", L"#FF6E6E78", [](CEditUI& e) { return e.GetTipColor() == 0xFF6E6E78; }},
        {L"tiptext", L"请输入安装路径", [](CEditUI& e) { return e.GetEmptyTipText() == L"请输入安装路径"; }},
        {L"tiptext", L"", [](CEditUI& e) { return e.GetEmptyTipText().IsEmptyText(); }},
        // Not the tooltip: the tooltip stays a control attribute of its own.
        {L"tooltip", L"hint", [](CEditUI& e) {
             // Both halves matter: the tooltip has arrived, and the tip for an empty edit has not
             // picked it up.
             return e.GetTipText() == L"hint" && e.GetEmptyTipText().IsEmptyText();
         }},
        // Label attributes still reach the label.
        {L"textpadding", L"10,0,10,0", [](CEditUI& e) { return e.GetTextMargins().left == 10; }},
        {L"font", L"2", [](CEditUI& e) { return e.GetFontIndex() == 2; }},
        {L"align", L"center", [](CEditUI& e) { return (e.GetTextStyle() & DT_CENTER) != 0; }},
    };
    for (const Row& row : rows) {
        // A new edit for each row: the empty password value must be judged from the default, not
        // from the row before, which switched the mode on.
        DisposeOnExit<CEditUI> edit(new CEditUI);
        edit->ApplyAttribute(row.name, row.value);
        // A failing row does not stop the loop, and the message names the attribute and value, as
        // the line number is the same for all rows.
        EXPECT_TRUE(row.holds(*edit.get())) << row.name << "=\"" << row.value << "\"";
    }
}

// The table above never switches a setting off after switching it on, so the way back is tested
// here.
TEST(EditBox, NumberOnlyCanBeClearedAgain)
{
    DisposeOnExit<CEditUI> edit(new CEditUI);
    edit->SetNumberOnly(true);
    EXPECT_TRUE(edit->IsNumberOnly());
    edit->SetNumberOnly(false);
    EXPECT_FALSE(edit->IsNumberOnly());
}

TEST(EditBox, SettingTheTextWithoutAWindowStoresIt)
{
    DisposeOnExit<CEditUI> edit(new CEditUI);
    edit->SetDisplayText(L"D:\\Program Files\\模拟器");
    EXPECT_TRUE(edit->GetDisplayText() == L"D:\\Program Files\\模拟器");
    // A null pointer counts as empty text: it replaces the stored path and does not leave it in
    // place.
    edit->SetDisplayText(nullptr);
    EXPECT_TRUE(edit->GetDisplayText().IsEmptyText());
}

}  // namespace
