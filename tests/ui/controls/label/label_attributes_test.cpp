/*
 * Checks how a label turns attribute names and text values into state, mostly through one table
 * that pairs each attribute and value with a reader and the number it should return. Every row
 * gets a fresh label, so no row depends on an earlier one, and the reader reduces the state to one
 * long long so that styles, colours, margins and offsets compare alike. Separate tests cover an
 * untouched label, null arguments, and switching multi-line on and then off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/control_host.h"
#include "ui/controls/label/label_ui.h"

using SkinUI::CLabelUI;

namespace {

// One table row. The std::function lets the shared helpers and the inline lambdas sit in the same
// column although their own return types differ.
struct AttributeCase {
    const wchar_t* name;
    const wchar_t* value;
    std::function<long long(const CLabelUI&)> read;
    // Wide enough to hold an opaque colour such as 0xFF112233 as a positive number and still keep
    // a negative reading such as -7.
    long long expected;
};

// DT_LEFT is 0, so left alignment has no bit of its own and reads as 0. Keeping both other bits in
// the mask means a label with centre and right set together would match neither expected value.
long long HorizontalAlign(const CLabelUI& l) { return l.GetTextStyle() & (DT_CENTER | DT_RIGHT); }
// DT_TOP is 0 as well, so a result of 0 means top: neither the centre nor the bottom bit is set.
long long VerticalAlign(const CLabelUI& l) { return l.GetTextStyle() & (DT_VCENTER | DT_BOTTOM); }
// Packs the four margins into one number, two decimal digits each for top, right and bottom, so
// one comparison covers all sides. Margins 4,2,6,8 become 4020608. The packing is unambiguous only
// for margins from 0 to 99, which new rows must respect.
long long Padding(const CLabelUI& l)
{
    const RECT r = l.GetTextMargins();
    return r.left * 1000000LL + r.top * 10000LL + r.right * 100LL + r.bottom;
}
// Compares the blur in whole hundredths to avoid exact float equality; the added half rounds
// positive values. 1.5 gives 150.5, which the cast cuts to 150.
long long Blur(const CLabelUI& l) { return static_cast<long long>(l.GetGlowBlur() * 100.0f + 0.5f); }
// Puts x in the thousands and y in the units, signs included: x -2 with y 2 reads -1998, while x 2
// with y -2 reads 1998.
long long Shadow(const CLabelUI& l)
{
    return static_cast<long long>(l.GetShadowOffsetX()) * 1000 + static_cast<long long>(l.GetShadowOffsetY());
}

TEST(LabelAttributes, ValidAndBrokenValuesOfEveryAttribute)
{
    // An expected value equal to the default, such as 300 for an unusable blur or DT_VCENTER for
    // an unknown valign, shows only the end state, not whether the label ignored the text or reset
    // the field. An unreadable font index differs: it gives 0, not the default -1. Colour parsing
    // stops at the first non-hex character, so #FF11zz yields 0xFF11. Flags turn on only for the
    // exact lower-case word true. A shadowoffset without an angle acts like 45 degrees, and angles
    // of 200 or -181 leave the offset at zero.
    const AttributeCase cases[] = {
        {L"align", L"center", HorizontalAlign, DT_CENTER},
        {L"align", L"right", HorizontalAlign, DT_RIGHT},
        {L"align", L"left right", HorizontalAlign, DT_RIGHT},  // right is applied last
        {L"align", L"right left", HorizontalAlign, DT_RIGHT},
        {L"align", L"middle", HorizontalAlign, 0},
        {L"align", L"", HorizontalAlign, 0},
        {L"valign", L"bottom", VerticalAlign, DT_BOTTOM},
        {L"valign", L"top", VerticalAlign, 0},
        {L"valign", L"nowhere", VerticalAlign, DT_VCENTER},
        {L"endellipsis", L"true", [](const CLabelUI& l) { return (l.GetTextStyle() & DT_END_ELLIPSIS) != 0; }, 1},
        {L"endellipsis", L"TRUE", [](const CLabelUI& l) { return (l.GetTextStyle() & DT_END_ELLIPSIS) != 0; }, 0},
        {L"font", L"3", [](const CLabelUI& l) { return l.GetFontIndex(); }, 3},
        {L"font", L"x", [](const CLabelUI& l) { return l.GetFontIndex(); }, 0},
        {L"textcolor", L"#FF112233", [](const CLabelUI& l) { return l.GetEnabledTextColor(); }, 0xFF112233},
        {L"textcolor", L"FF112233", [](const CLabelUI& l) { return l.GetEnabledTextColor(); }, 0xFF112233},
        {L"textcolor", L"##FF112233", [](const CLabelUI& l) { return l.GetEnabledTextColor(); }, 0},
        {L"textcolor", L"#FF11zz", [](const CLabelUI& l) { return l.GetEnabledTextColor(); }, 0xFF11},
        {L"disabledtextcolor", L"#80FFFFFF", [](const CLabelUI& l) { return l.GetDisabledTextColor(); }, 0x80FFFFFF},
        {L"textpadding", L"4,2,6,8", Padding, 4020608},
        {L"textpadding", L"4,2", Padding, 4020000},
        {L"textpadding", L"a,b,c,d", Padding, 0},
        {L"textpadding", L"", Padding, 0},
        {L"multiline", L"true",
         [](const CLabelUI& l) { return l.GetTextStyle() & (DT_WORDBREAK | DT_SINGLELINE); }, DT_WORDBREAK},
        {L"multiline", L"yes",
         [](const CLabelUI& l) { return l.GetTextStyle() & (DT_WORDBREAK | DT_SINGLELINE); }, DT_SINGLELINE},
        {L"showhtml", L"true", [](const CLabelUI& l) { return l.IsMarkupEnabled(); }, 1},
        {L"showhtml", L"1", [](const CLabelUI& l) { return l.IsMarkupEnabled(); }, 0},
        {L"enabledeffect", L"true", [](const CLabelUI& l) { return l.IsEffectEnabled(); }, 1},
        {L"enabledluminous", L"true", [](const CLabelUI& l) { return l.IsGlowEnabled(); }, 1},
        {L"enabledstroke", L"true", [](const CLabelUI& l) { return l.IsStrokeEnabled(); }, 1},
        {L"enabledshadow", L"True", [](const CLabelUI& l) { return l.IsShadowEnabled(); }, 0},
        {L"luminousfuzzy", L"1.5", Blur, 150},
        {L"luminousfuzzy", L"0", Blur, 300},
        {L"luminousfuzzy", L"-2", Blur, 300},
        {L"luminousfuzzy", L"soft", Blur, 300},
        {L"gradientangle", L"45", [](const CLabelUI& l) { return l.GetGradientAngle(); }, 45},
        {L"gradientlength", L"-7", [](const CLabelUI& l) { return l.GetGradientLength(); }, -7},
        {L"minwidthex", L"50", [](const CLabelUI& l) { return l.GetAutoMinCx(); }, 50},
        {L"maxwidthex", L"0", [](const CLabelUI& l) { return l.GetAutoMaxCx(); }, 0},
        {L"textcolor1", L"#FF00FF00", [](const CLabelUI& l) { return l.GetGradientEndColor(); }, 0xFF00FF00},
        {L"textshadowcolora", L"#7F000000", [](const CLabelUI& l) { return l.GetShadowColorA(); }, 0x7F000000},
        {L"textshadowcolorb", L"#FF0000FF", [](const CLabelUI& l) { return l.GetShadowColorB(); }, 0xFF0000FF},
        {L"strokecolor", L"#FFFFFFFF", [](const CLabelUI& l) { return l.GetStrokeColor(); }, 0xFFFFFFFF},
        // Distance then angle, from a position of all zeros.
        {L"shadowoffset", L"2,45", Shadow, -2 * 1000 - 2},
        {L"shadowoffset", L"2,135", Shadow, -2 * 1000 + 2},
        {L"shadowoffset", L"2,-45", Shadow, 2 * 1000 - 2},
        {L"shadowoffset", L"2,-90", Shadow, 2 * 1000},
        {L"shadowoffset", L"2,-180", Shadow, 2},
        {L"shadowoffset", L"2", Shadow, -2 * 1000 - 2},
        {L"shadowoffset", L"2,200", Shadow, 0},
        {L"shadowoffset", L"2,-181", Shadow, 0},
        // Names compare exactly: these reach the control base and change nothing here.
        {L"Align", L"right", HorizontalAlign, 0},
        {L"TextColor", L"#FF112233", [](const CLabelUI& l) { return l.GetEnabledTextColor(); }, 0},
    };
    for (const AttributeCase& c : cases) {
        auto* label = new CLabelUI;
        // Releases the label at the end of each pass, before the next row creates its own.
        testing_support::DisposeOnExit<CLabelUI> guard(label);
        label->ApplyAttribute(c.name, c.value);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
        // names the attribute because the line number is the same for every row.
        EXPECT_EQ(c.read(*label), c.expected) << "attribute " << std::wstring(c.name).c_str() << "=\""
                                              << std::wstring(c.value).c_str() << "\"";
    }
}

// Several table rows rely on these defaults: the centred vertical style and the blur of 3.0 are
// what unusable values end up showing.
TEST(LabelAttributes, DefaultsAndIdentity)
{
    testing_support::DisposeOnExit<CLabelUI> label(new CLabelUI);
    EXPECT_STREQ(label->GetTypeName(), L"Label");
    EXPECT_EQ(label->LookupInterface(L"Label"), label.get());
    EXPECT_EQ(label->LookupInterface(L"Control"), label.get());
    // Interface names are case-sensitive, as attribute names are.
    EXPECT_EQ(label->LookupInterface(L"label"), nullptr);
    EXPECT_EQ(label->GetTextStyle(), static_cast<UINT>(DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(label->GetFontIndex(), -1);
    EXPECT_FLOAT_EQ(label->GetGlowBlur(), 3.0f);
    EXPECT_EQ(label->GetGradientEndColor(), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetShadowColorA(), 0xFF000000u);
}

// Part of the check is simply that the three null calls return. The attribute string afterwards
// shows that the label still accepts normal input.
TEST(LabelAttributes, NullNameOrValueIsHarmless)
{
    testing_support::DisposeOnExit<CLabelUI> label(new CLabelUI);
    label->ApplyAttribute(nullptr, L"x");
    label->ApplyAttribute(L"textcolor", nullptr);
    label->ApplyAttribute(L"textpadding", nullptr);
    EXPECT_EQ(label->GetEnabledTextColor(), 0u);
    label->ApplyAttributeString(L"text=\"Hi\" font=\"2\" align=\"center\"");
    EXPECT_EQ(label->GetDisplayText(), L"Hi");
    EXPECT_EQ(label->GetFontIndex(), 2);
}

// The two style bits are not a strict either-or. Turning multi-line on sets DT_WORDBREAK and
// clears DT_SINGLELINE; turning it off brings DT_SINGLELINE back but leaves DT_WORDBREAK, so both
// are set at the end.
TEST(LabelAttributes, MultiLineFalseKeepsWordBreak)
{
    testing_support::DisposeOnExit<CLabelUI> label(new CLabelUI);
    label->SetMultiLine(true);
    label->SetMultiLine(false);
    EXPECT_EQ(label->GetTextStyle() & (DT_WORDBREAK | DT_SINGLELINE), static_cast<UINT>(DT_WORDBREAK | DT_SINGLELINE));
}

}  // namespace
