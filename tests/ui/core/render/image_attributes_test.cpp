/*
 * Feeds attribute strings to ParseImageAttributes and compares the fields of the ImageAttributes
 * it returns. The tables run many short strings through one loop, while the longer strings set
 * several attributes at once to show that they don't disturb each other. The second argument
 * matters for cornerRedius: the same '6' gives a radius of 6 with true and 0 with false.
 */
#include "ui/core/render/image_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SkinUI::CUIString;
using SkinUI::ImageAttributes;
using SkinUI::ParseImageAttributes;

// The std::wstring makes EXPECT_EQ compare characters; two raw pointers would be compared by
// address.
std::wstring WideText(const CUIString& text) { return text.GetData(); }

std::string RectText(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// The type text and typeGiven are checked separately, because a colour without any restype still
// reports a given type.
struct NameCase {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* type;
    bool typeGiven;
};

TEST(ImageAttributes, NameAndResourceType)
{
    // Text that yields no usable name comes back whole as the name: a lone dest, an empty file, a
    // capital F, a missing apostrophe. An explicit restype beats the "*COLOR*" that color sets on
    // its own, and of two file pairs the later one wins.
    const NameCase cases[] = {
        {L"a.png", L"a.png", L"", false},
        {L"file='a.png'", L"a.png", L"", false},
        {L"  file = 'b c.png'  ", L"b c.png", L"", false},
        {L"dest='1,2,3,4'", L"dest='1,2,3,4'", L"", false},
        {L"file=''", L"file=''", L"", false},
        {L"File='a.png'", L"File='a.png'", L"", false},
        {L"file='a.png", L"file='a.png", L"", false},
        {L"file=a.png", L"file=a.png", L"", false},
        {L"res='LOGO' restype='PNG'", L"LOGO", L"PNG", true},
        {L"restype='PNG' res='LOGO'", L"LOGO", L"PNG", true},
        {L"color='#ff00ff00'", L"#ff00ff00", L"*COLOR*", true},
        {L"color='ff00ff00' restype='PNG'", L"ff00ff00", L"PNG", true},
        {L"file='a.png' file='b.png'", L"b.png", L"", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        const ImageAttributes attributes = ParseImageAttributes(CUIString(c.text), true);
        EXPECT_EQ(WideText(attributes.name), c.name);
        EXPECT_EQ(WideText(attributes.resourceType), c.type);
        EXPECT_EQ(attributes.typeGiven, c.typeGiven);
    }
}

TEST(ImageAttributes, RectanglesMaskFadeAndFlags)
{
    const ImageAttributes a = ParseImageAttributes(
        CUIString(L"file='a.png' dest='1,2,30,40' source='0,-1,8,9' corner='4,5,6,7' mask='#ffff00ff' fade='128' "
                  L"hole='true' xtiled='true' ytiled='true' hsl='true' cornerRedius='6'"),
        true);
    EXPECT_EQ(RectText(a.destination), "1,2,30,40");
    EXPECT_EQ(RectText(a.source), "0,-1,8,9");
    EXPECT_EQ(RectText(a.corners), "4,5,6,7");
    EXPECT_EQ(a.maskColor, 0xFFFF00FFu);
    EXPECT_EQ(a.fade, 128);
    EXPECT_TRUE(a.hole);
    EXPECT_TRUE(a.xTiled);
    EXPECT_TRUE(a.yTiled);
    EXPECT_TRUE(a.adjustableColor);
    EXPECT_EQ(a.cornerRadius, 6);

    // Covers the other spellings and the defaults. scale9 fills the corners and leaves its missing
    // numbers at 0, the mask may start with 0x, flags accept neither 'True' nor 'yes', and an
    // absent fade means 255.
    const ImageAttributes b = ParseImageAttributes(
        CUIString(L"file='a.png' scale9='1,2' mask='0xff102030' hole='True' xtiled='yes' cornerRedius='6'"), false);
    EXPECT_EQ(RectText(b.corners), "1,2,0,0");
    EXPECT_EQ(b.maskColor, 0xFF102030u);
    EXPECT_FALSE(b.hole);
    EXPECT_FALSE(b.xTiled);
    EXPECT_EQ(b.cornerRadius, 0);
    EXPECT_EQ(b.fade, 255);
}

// A pair glued to the previous one (no space after the apostrophe) still counts.
TEST(ImageAttributes, PairsWithoutASpaceBetweenThemStillParse)
{
    const ImageAttributes a = ParseImageAttributes(CUIString(L"file='a.png'dest='0,0,10,10'fade='7'"), true);
    EXPECT_EQ(WideText(a.name), L"a.png");
    EXPECT_EQ(RectText(a.destination), "0,0,10,10");
    EXPECT_EQ(a.fade, 7);
}

// Fades outside 0-255 are clamped instead of wrapping around in the byte.
TEST(ImageAttributes, FadeIsClampedToAByte)
{
    // The expected value is an int, so a wrapped result can't hide: 300 would wrap to 44 and -5 to
    // 251. The eleven-digit number doesn't fit in 32 bits and must still end at 255.
    const struct {
        const wchar_t* text;
        int fade;
    } cases[] = {{L"fade='0'", 0}, {L"fade='255'", 255}, {L"fade='256'", 255}, {L"fade='300'", 255},
                 {L"fade='-5'", 0}, {L"fade='99999999999'", 255}, {L"fade='x'", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ParseImageAttributes(CUIString(c.text), true).fade, c.fade);
    }
}

}  // namespace
