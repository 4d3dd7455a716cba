/*
 * Feeds attribute names and texts to probe controls and checks what the controls store, with most
 * weight on short, malformed and oddly spaced values. The table tests build a fresh control for
 * each row, so no row can see values left by another, and add the row's text to the trace so that
 * a failure names its input. Some rows go through ApplyAttribute one name at a time; the list test
 * hands a whole string to ApplyAttributeString, which splits it into pairs. The last two tests
 * switch the scale settings, which are static on CUIManager and so shared by the process, and put
 * them back before they finish.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/probe_control.h"

using SkinUI::CUIManager;
using SkinUI::CUIString;
using testing_support::DisposeOnExit;
using testing_support::ProbeControl;

namespace {

// One attribute text and the rectangle it should give, with the numbers taken in the order left,
// top, right, bottom.
struct FourNumbers {
    const wchar_t* value;
    RECT expected;
};

// Narrows a wide text for SCOPED_TRACE, which needs something a narrow stream can print.
// Characters from 0x80 up become '?', so two different inputs can look alike in a trace, but the
// checks themselves never use this text. The value must be terminated and not null.
std::string Describe(const wchar_t* value)
{
    std::string text;
    for (const wchar_t* p = value; *p != L'\0'; ++p) {
        text += static_cast<char>(*p < 0x80 ? *p : '?');
    }
    return text;
}

// Short, broken and oddly separated number lists: each next number starts one
// character after the previous one ends, and a short value leaves zeros.
const FourNumbers kPaddingCases[] = {
    {L"1,2,3,4", {1, 2, 3, 4}},
    {L"1 2;3x4", {1, 2, 3, 4}},
    {L"1,2", {1, 2, 0, 0}},
    {L"1,", {1, 0, 0, 0}},
    {L"7", {7, 0, 0, 0}},
    {L"", {0, 0, 0, 0}},
    {L",,,", {0, 0, 0, 0}},
    {L"1,,3,4", {1, 0, 3, 4}},
    {L"-1,-2,-3,-4", {-1, -2, -3, -4}},
    {L"a,b,c,d", {0, 0, 0, 0}},
    {L"1,2,3,4,5,6", {1, 2, 3, 4}},
    {L"12", {12, 0, 0, 0}},
    {L"1, 2, 3, 4", {1, 2, 3, 4}},
};

// The row "1,,3,4" shows the stepping rule: the first number ends at the first comma, the next
// starts on the second comma and reads 0 without consuming anything, and the step over that comma
// then lands on the 3.
TEST(ControlAttributes, PaddingNumberListsNeverReadPastAShortValue)
{
    for (const FourNumbers& row : kPaddingCases) {
        SCOPED_TRACE(Describe(row.value));
        // A heap copy exactly as long as the value, so that a read past its
        // terminator is not hidden by a literal's neighbours.
        std::wstring exact(row.value);
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttribute(L"padding", exact.c_str());
        const RECT padding = control->GetPaddingRect();
        EXPECT_EQ(row.expected.left, padding.left);
        EXPECT_EQ(row.expected.top, padding.top);
        EXPECT_EQ(row.expected.right, padding.right);
        EXPECT_EQ(row.expected.bottom, padding.bottom);
    }
}

// The four numbers are edges, not a size: "10,20,110,70" gives the offset (10, 20), the width 110
// - 10 = 100 and the height 70 - 20 = 50. The two axes are judged apart: in "50,5,10,25" the width
// would be -40 and stays 0, while the height 25 - 5 = 20 is still taken.
TEST(ControlAttributes, PosSetsOffsetAndSizeAndIgnoresNegativeWidths)
{
    struct Row {
        const wchar_t* value;
        SIZE offset;
        int cx;
        int cy;
    };
    const Row rows[] = {
        {L"10,20,110,70", {10, 20}, 100, 50},
        {L"50,5,10,25", {50, 5}, 0, 20},  // right < left: width ignored
        {L"3,4", {3, 4}, 0, 0},            // missing right/bottom read as 0: negative, ignored
        {L"", {0, 0}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row.value));
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttribute(L"pos", row.value);
        EXPECT_EQ(row.offset.cx, control->GetFixedOffset().cx);
        EXPECT_EQ(row.offset.cy, control->GetFixedOffset().cy);
        EXPECT_EQ(row.cx, control->GetFixedCx());
        EXPECT_EQ(row.cy, control->GetFixedCy());
    }
}

// Digits are read as hexadecimal whether or not a prefix stands before them. The background
// colours allow blanks ahead of the prefix, while bordercolor gives 0 for the same form, so the
// two must not be merged into one reader without changing results. A second '#' is not skipped: it
// ends the number before it begins, giving 0.
TEST(ControlAttributes, ColoursReadTheirPrefixesAsThePartsSay)
{
    struct Row {
        const wchar_t* name;
        const wchar_t* value;
        // A pointer to member lets each row choose the field to check, which is how "bkcolor" and
        // "bkcolor1" are shown to write the same one.
        DWORD ProbeControl::*field;
        DWORD expected;
    };
    const Row rows[] = {
        {L"bkcolor", L"#FF112233", &ProbeControl::backColor_, 0xFF112233},
        {L"bkcolor", L"  #80112233", &ProbeControl::backColor_, 0x80112233},
        {L"bkcolor", L"\t0xFF00FF00", &ProbeControl::backColor_, 0xFF00FF00},
        {L"bkcolor1", L"FFABCDEF", &ProbeControl::backColor_, 0xFFABCDEF},
        {L"bkcolor", L"##FF000000", &ProbeControl::backColor_, 0},
        {L"bkcolor", L"zz", &ProbeControl::backColor_, 0},
        {L"bkcolor", L"", &ProbeControl::backColor_, 0},
        {L"bkcolor", L"#", &ProbeControl::backColor_, 0},
        {L"bkcolor2", L"#FF0000FF", &ProbeControl::backColor2_, 0xFF0000FF},
        {L"bkcolor3", L" FF00FF00", &ProbeControl::backColor3_, 0xFF00FF00},
        {L"bordercolor", L"#FF445566", &ProbeControl::borderColor_, 0xFF445566},
        {L"bordercolor", L" #FF445566", &ProbeControl::borderColor_, 0},  // blank before '#'
        {L"focusbordercolor", L"FF010203", &ProbeControl::focusBorderColor_, 0xFF010203},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row.name) + "=" + Describe(row.value));
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttribute(row.name, row.value);
        EXPECT_EQ(row.expected, control.get()->*row.field);
    }
}

// The presence of a comma picks the form, not the count of numbers. "2" has none and sets all four
// sides to 2, whereas "1," is already a list, so only the left side becomes 1 and the rest are 0.
TEST(ControlAttributes, BorderSizeIsOneNumberOrFourWithAComma)
{
    struct Row {
        const wchar_t* value;
        RECT expected;
    };
    const Row rows[] = {
        {L"2", {2, 2, 2, 2}},
        {L"0,1,0,1", {0, 1, 0, 1}},
        {L"1,", {1, 0, 0, 0}},
        {L",", {0, 0, 0, 0}},
        {L"x", {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row.value));
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttribute(L"bordersize", row.value);
        // EqualRect answers only yes or no, so on a failure the trace text is what tells which
        // value was wrong.
        EXPECT_TRUE(EqualRect(&row.expected, &control->borderSizes_));
    }
}

// The comparison is exact in case and length, so "True", "1" and "true " with its trailing blank
// all count as false. Such a value is written as false rather than ignored, which matters for a
// flag that was on before.
TEST(ControlAttributes, FlagsAreTrueOnlyForExactlyTrue)
{
    struct Row {
        const wchar_t* value;
        bool expected;
    };
    const Row rows[] = {{L"true", true}, {L"True", false}, {L"TRUE", false}, {L"1", false}, {L"", false},
                        {L"true ", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row.value));
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttribute(L"keyboard", row.value);
        control->ApplyAttribute(L"menu", row.value);
        control->ApplyAttribute(L"colorhsl", row.value);
        control->ApplyAttribute(L"mouse", row.value);
        control->ApplyAttribute(L"enabled", row.value);
        control->ApplyAttribute(L"visible", row.value);
        EXPECT_EQ(row.expected, control->AcceptsKeyboard());
        EXPECT_EQ(row.expected, control->IsMenuEnabled());
        EXPECT_EQ(row.expected, control->colorHsl_);
        EXPECT_EQ(row.expected, control->AcceptsMouse());
        EXPECT_EQ(row.expected, control->IsUsable());
        EXPECT_EQ(row.expected, control->IsShown());
    }
}

// The steps share one control on purpose, since each checks what the earlier value leaves behind.
TEST(ControlAttributes, FloatTakesAnchorsWithACommaAndFalseKeepsThem)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->ApplyAttribute(L"float", L"0.5,0.25,1,1");
    EXPECT_TRUE(control->IsFloating());
    SkinUI::UIFloatAnchors anchors = control->GetFloatAnchors();
    EXPECT_DOUBLE_EQ(0.5, anchors.left);
    EXPECT_DOUBLE_EQ(0.25, anchors.top);
    EXPECT_DOUBLE_EQ(1.0, anchors.right);
    EXPECT_DOUBLE_EQ(1.0, anchors.bottom);

    // Without a comma the value is only a switch: floating goes off, but the anchors from the
    // first call stay stored.
    control->ApplyAttribute(L"float", L"false");
    EXPECT_FALSE(control->IsFloating());
    EXPECT_DOUBLE_EQ(0.5, control->GetFloatAnchors().left);

    // A short list leaves the missing anchors 0 and still floats.
    control->ApplyAttribute(L"float", L"0.75,");
    EXPECT_TRUE(control->IsFloating());
    anchors = control->GetFloatAnchors();
    EXPECT_DOUBLE_EQ(0.75, anchors.left);
    // The top anchor was 0.25 and the bottom 1.0 after the first call, so the zeros here prove
    // that a short list overwrites the anchors it leaves out instead of keeping the old ones.
    EXPECT_DOUBLE_EQ(0.0, anchors.top);
    EXPECT_DOUBLE_EQ(0.0, anchors.bottom);
}

TEST(ControlAttributes, TextsNumbersAndShortcut)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->ApplyAttribute(L"text", L"Install");
    control->ApplyAttribute(L"tooltip", L"line one<n>line two<n>");
    control->ApplyAttribute(L"userdata", L"payload");
    // This is 2^64 - 1, which sets every bit of a 64-bit tag. It does not fit a signed 64-bit
    // number, so the tag has to be read as unsigned.
    control->ApplyAttribute(L"tag", L"18446744073709551615");
    // Just the first character of the value becomes the access key; the "k" is dropped.
    control->ApplyAttribute(L"shortcut", L"Ok");
    control->ApplyAttribute(L"width", L"120");
    // A value without digits reads as 0 and raises no error.
    control->ApplyAttribute(L"height", L"x");
    // A negative minimum is not stored; the limit remains 0.
    control->ApplyAttribute(L"minwidth", L"-5");
    control->ApplyAttribute(L"maxwidth", L"40");
    // The minimum goes in before the maximum, so the 30 that follows meets a lower limit of 60 and
    // is raised to it.
    control->ApplyAttribute(L"minheight", L"60");
    control->ApplyAttribute(L"maxheight", L"30");
    // One number fills only the horizontal radius; the vertical one is left at 0 rather than
    // copied from it.
    control->ApplyAttribute(L"borderround", L"4");
    control->ApplyAttribute(L"borderstyle", L"2");
    EXPECT_STREQ(L"Install", control->GetDisplayText().GetData());
    // Each <n> mark turns into a carriage return and line feed, including the one at the very end
    // of the text.
    EXPECT_STREQ(L"line one\r\nline two\r\n", control->GetTipText().GetData());
    EXPECT_STREQ(L"payload", control->GetUserText().GetData());
    EXPECT_EQ(static_cast<UINT_PTR>(-1), control->GetUserTag());
    EXPECT_EQ(L'O', control->GetAccessKey());
    EXPECT_EQ(120, control->GetFixedCx());
    EXPECT_EQ(0, control->GetFixedCy());
    EXPECT_EQ(0, control->GetMinCx());
    EXPECT_EQ(40, control->GetMaxCx());
    EXPECT_EQ(60, control->GetMaxCy());  // the maximum never drops below the minimum
    EXPECT_EQ(4, control->borderRound_.cx);
    EXPECT_EQ(0, control->borderRound_.cy);
    EXPECT_EQ(2, control->borderStyle_);

    // An empty shortcut removes the key set earlier instead of leaving it in place.
    control->ApplyAttribute(L"shortcut", L"");
    EXPECT_EQ(L'\0', control->GetAccessKey());
}

// Names are case-sensitive: "Text" is not the known "text", so it lands among the extra
// attributes. The second value for the same name is dropped, and the empty value under "empty" is
// not stored at all, hence the count of 1.
TEST(ControlAttributes, UnknownNamesKeepTheirFirstValue)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->ApplyAttribute(L"Text", L"first");
    control->ApplyAttribute(L"Text", L"second");
    control->ApplyAttribute(L"empty", L"");
    ASSERT_EQ(1, control->extraAttributes_.GetSize());
    // Find hands back an untyped pointer, so the cast depends on the values being kept as
    // CUIString objects.
    auto* value = static_cast<CUIString*>(control->extraAttributes_.Find(L"Text"));
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ(L"first", value->GetData());
    control->ClearExtraAttributes();
    EXPECT_EQ(0, control->extraAttributes_.GetSize());
}

// Pairs take effect as they are read, so whatever came before the deviation stays applied: most
// rows keep the text "a" while the width stays 0. In the last row the value ends at the quote
// before "hi"; the next character is then "h" and not a space, which stops the list before the
// width.
TEST(ControlAttributes, AttributeListsStopSilentlyAtTheFirstDeviation)
{
    struct Row {
        const wchar_t* list;
        const wchar_t* text;
        int width;
        const wchar_t* extraKey;  // an unrecognised name the list produced, or null
    };
    const Row rows[] = {
        {L"text=\"a\" width=\"5\"", L"a", 5, nullptr},
        {L"text=\"a\"  width=\"5\"", L"a", 0, L" width"},       // two spaces: the name starts with a blank
        {L"text=\"a\"width=\"5\"", L"a", 0, nullptr},            // no space after the pair
        {L"text=\"a\" width=5", L"a", 0, nullptr},               // no opening quote
        {L"text=\"a\" width=\"5", L"a", 0, nullptr},             // unterminated value
        {L"text=\"a\" width", L"a", 0, nullptr},                 // no equals sign
        {L"text=\"\" width=\"7\" ", L"", 7, nullptr},            // a trailing space ends the list
        {L"=\"x\" width=\"9\"", L"", 9, nullptr},                // an empty name is not stored
        {L"", L"", 0, nullptr},
        {L"text=\"say \"hi\"\" width=\"3\"", L"say ", 0, nullptr},  // no escape for quotes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Describe(row.list));
        DisposeOnExit<ProbeControl> control(new ProbeControl);
        control->ApplyAttributeString(row.list);
        EXPECT_STREQ(row.text, control->GetDisplayText().GetData());
        EXPECT_EQ(row.width, control->GetFixedCx());
        // A null key means only that the row makes no check on the extra attributes.
        if (row.extraKey != nullptr) {
            EXPECT_NE(nullptr, control->extraAttributes_.Find(row.extraKey));
        }
    }
}

TEST(ControlAttributes, ScalingAppliesToFixedSizesAndPaddingButNotToLimits)
{
    // Scaling is turned on before the control is built, because a control built with it off can be
    // marked as not scaling, as the next test shows.
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(1.5f);
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->ApplyAttribute(L"width", L"11");
    control->ApplyAttribute(L"padding", L"1,0,2,0");
    control->ApplyAttribute(L"minwidth", L"11");
    control->ApplyAttribute(L"pos", L"3,3,13,13");
    // The settings are restored before the expectations, so these read what was stored when the
    // attributes were applied, and a failing check leaves nothing switched for later tests.
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.0f);

    EXPECT_EQ(11, control->GetMinCx());
    const RECT padding = control->GetPaddingRect();
    EXPECT_EQ(1, padding.left);
    EXPECT_EQ(0, padding.top);
    EXPECT_EQ(2, padding.right);  // trunc(1.5 x (2 - 1) + 1)
    EXPECT_EQ(0, padding.bottom);
    // The offset is trunc(1.5 x 3) = 4. The minimum width above stays at its plain 11.
    EXPECT_EQ(4, control->GetFixedOffset().cx);
    EXPECT_EQ(15, control->GetFixedCx());  // "pos" came last: trunc(1.5 x 10)
}

// The control is created with scaling off and a factor of 2.0, and that marks it as not scaling.
// Turning scaling on later does not lift the mark: a scaled width would be 22, but 11 is kept.
TEST(ControlAttributes, NoScaleControlsKeepTheirValues)
{
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(2.0f);
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    CUIManager::SetScaleFactor(1.0f);
    EXPECT_TRUE(control->IsNoScale());
    CUIManager::EnableScaling(true);
    CUIManager::SetScaleFactor(2.0f);
    control->ApplyAttribute(L"width", L"11");
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.0f);
    EXPECT_EQ(11, control->GetFixedCx());
}

}  // namespace
