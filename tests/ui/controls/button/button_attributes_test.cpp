/*
 * Feeds a CButtonUI its markup attributes as strings and reads the outcome back through its
 * getters. A table pairs a name and value with a getter and the expected number, with broken
 * values beside good ones. The other tests check the untouched defaults, the interface lookup,
 * what disabling does to the behaviour flags, and the measured size. Buttons are held by
 * DisposeOnExit and are not shared between rows or tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/control_host.h"
#include "ui/controls/button/button_ui.h"

using SkinUI::CButtonUI;

namespace {

struct AttributeCase {
    const wchar_t* name;
    const wchar_t* value;
    // Widened to long long so that byte, flag and 32-bit colour getters share one table;
    // 0xFF00FF00 stays positive here, where an int would turn it negative.
    std::function<long long(CButtonUI&)> read;
    long long expected;
};

TEST(ButtonAttributes, ValidAndBrokenValues)
{
    const AttributeCase cases[] = {
        {L"fadedelta", L"51", [](CButtonUI& b) { return b.GetFadeDelta(); }, 51},
        {L"fadedelta", L"300", [](CButtonUI& b) { return b.GetFadeDelta(); }, 300 & 0xFF},  // kept as a byte
        {L"fadedelta", L"fast", [](CButtonUI& b) { return b.GetFadeDelta(); }, 0},
        {L"hottextcolor", L"#FF00FF00", [](CButtonUI& b) { return b.GetHoverTextColor(); }, 0xFF00FF00},
        {L"hottextcolor", L"green", [](CButtonUI& b) { return b.GetHoverTextColor(); }, 0},
        {L"pushedtextcolor", L"80FF0000", [](CButtonUI& b) { return b.GetPressedTextColor(); }, 0x80FF0000},
        {L"showcursor", L"true", [](CButtonUI& b) { return b.GetBehaviorFlags(); }, 2},
        {L"showcursor", L"yes", [](CButtonUI& b) { return b.GetBehaviorFlags(); }, 0},
        {L"keyboard", L"true", [](CButtonUI& b) { return b.GetBehaviorFlags(); }, 1},
        // Anything else goes on to the label.
        {L"align", L"left", [](CButtonUI& b) { return b.GetTextStyle() & (DT_CENTER | DT_RIGHT); }, 0},
        {L"textcolor", L"#FF123456", [](CButtonUI& b) { return b.GetEnabledTextColor(); }, 0xFF123456},
        {L"HotTextColor", L"#FF00FF00", [](CButtonUI& b) { return b.GetHoverTextColor(); }, 0},
    };
    for (const AttributeCase& c : cases) {
        // A new button per row, so a rejected value is compared with the default: "fast" has to
        // read 0, not the 44 (300 & 0xFF) stored by the row before it.
        testing_support::DisposeOnExit<CButtonUI> button(new CButtonUI);
        button->ApplyAttribute(c.name, c.value);
        EXPECT_EQ(c.read(*button.get()), c.expected)
            << std::wstring(c.name).c_str() << "=\"" << std::wstring(c.value).c_str() << "\"";
    }
}

TEST(ButtonAttributes, DefaultsAndIdentity)
{
    testing_support::DisposeOnExit<CButtonUI> button(new CButtonUI);
    EXPECT_STREQ(button->GetTypeName(), L"Button");
    EXPECT_EQ(button->LookupInterface(L"Button"), button.get());
    EXPECT_EQ(button->LookupInterface(L"Label"), button.get());
    EXPECT_EQ(button->LookupInterface(L"Option"), nullptr);
    EXPECT_EQ(button->GetTextStyle(), static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(button->GetFadeAlpha(), 255);
    EXPECT_EQ(button->GetFadeDelta(), 0);
}

TEST(ButtonAttributes, HandCursorOnlyWhileEnabled)
{
    testing_support::DisposeOnExit<CButtonUI> button(new CButtonUI);
    button->ApplyAttributeString(L"showcursor=\"true\" keyboard=\"true\"");
    // The keyboard flag is 1 and the hand cursor flag is 2, so both give 3. Disabling takes away
    // just the cursor's bit, leaving 1.
    EXPECT_EQ(button->GetBehaviorFlags(), 3u);
    button->SetUsable(false);
    EXPECT_EQ(button->GetBehaviorFlags(), 1u);
}

TEST(ButtonAttributes, FixedSizeIsTheMeasurement)
{
    testing_support::DisposeOnExit<CButtonUI> button(new CButtonUI);
    button->ApplyAttributeString(L"width=\"90\" height=\"30\" text=\"anything\"");
    // With width and height both set, neither the offered 500 x 500 nor the text has a say in the
    // result.
    const SIZE size = button->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(size.cx, 90);
    EXPECT_EQ(size.cy, 30);
}

}  // namespace
