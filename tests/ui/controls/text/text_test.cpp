/*
 * Drives a text control through painting and mouse events and checks which links it finds, where
 * it draws them and what it raises. The fixture holds a host window and a white bitmap of the same
 * size, 300 by 200. A test makes a control, sets its markup and paints it. It then takes link
 * rectangles from that paint as targets for the events it sends, and reads the host's log for what
 * was raised. Tests that need links must paint first, because the link list follows the last paint
 * and not the last text set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/control_host.h"
#include "ui/controls/text/text_ui.h"
#include "ui/core/manager/ui_manager.h"

using controls_testing::ControlHost;
using controls_testing::CountNear;
using controls_testing::PaintInto;
using controls_testing::Send;
using SkinUI::CTextUI;
using testing_support::OffscreenDib;

namespace {

// The blue that SetUp gives the manager, without its alpha byte. The two must change together, or
// the pixel counts look for the wrong colour.
constexpr DWORD kLinkRgb = 0x0000FF;
const RECT kArea = {0, 0, 300, 200};

// Integer midpoint, so {10, 0, 31, 16} gives (20, 8). An empty rectangle would give its own
// corner, which is why callers first assert that the link exists.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class TextLinks : public ::testing::Test {
protected:
    void SetUp() override { host_.manager().SetLinkFontColor(0xFF0000FF); }

    // Text colour is forced to opaque black so that plain text and links can be told apart by
    // pixel colour. The control name "links" later shows up in the raised entries as "link:links".
    CTextUI* NewText(const wchar_t* text, bool markup = true)
    {
        auto* control = host_.Add(new CTextUI, kArea);
        control->SetControlName(L"links");
        control->ApplyAttribute(L"showhtml", markup ? L"true" : L"false");
        control->ApplyAttribute(L"textcolor", L"#FF000000");
        control->SetDisplayText(text);
        return control;
    }

    void Paint(CTextUI* control)
    {
        PaintInto(control, dib_);
    }

    // The wParam of each "link" raised so far.
    std::vector<WPARAM> Links() const
    {
        std::vector<WPARAM> links;
        for (const auto& entry : host_.log.entries) {
            // Other notifications are passed over, so an empty result means that no link was
            // raised, not that the log is empty.
            if (entry.type == L"link") {
                links.push_back(entry.wParam);
            }
        }
        return links;
    }

    ControlHost host_{300, 200};
    // White lies far from both the black text and the blue links, so the colour counts measure
    // drawn glyphs and not background.
    OffscreenDib dib_{300, 200, 0xFFFFFFFF};
};

TEST_F(TextLinks, DefaultsAndTypeName)
{
    CTextUI* text = NewText(L"");
    EXPECT_STREQ(L"Text", text->GetTypeName());
    // The lookup hands back the same address under its own name and under "Label", and the name is
    // case-sensitive: "text" finds nothing.
    EXPECT_EQ(text, text->LookupInterface(L"Text"));
    EXPECT_EQ(text, text->LookupInterface(L"Label"));
    EXPECT_EQ(nullptr, text->LookupInterface(L"text"));
    // The whole style value is compared, so no other DT_ flag may be set by default.
    EXPECT_EQ(static_cast<UINT>(DT_WORDBREAK), text->GetTextStyle());
    const RECT padding = text->GetTextMargins();
    EXPECT_EQ(2, padding.left);
    EXPECT_EQ(0, padding.top);
    EXPECT_EQ(2, padding.right);
    EXPECT_EQ(0, padding.bottom);
    // Nothing has been painted yet: zero links, and -1 stands for no hot link.
    EXPECT_EQ(0, text->GetLinkCount());
    EXPECT_EQ(-1, text->GetHotLink());
}

TEST_F(TextLinks, PaintReportsEachLinkWhereItIsDrawnInTheLinkColour)
{
    CTextUI* text = NewText(L"Read the <a https://vantor.example/terms>terms</a> and the "
                            L"<a https://vantor.example/privacy>privacy notice</a> first.");
    Paint(text);
    ASSERT_EQ(2, text->GetLinkCount());
    EXPECT_TRUE(text->GetLinkText(0) == L"https://vantor.example/terms");
    EXPECT_TRUE(text->GetLinkText(1) == L"https://vantor.example/privacy");
    const RECT first = text->GetLinkRect(0);
    const RECT second = text->GetLinkRect(1);
    EXPECT_FALSE(IsRectEmpty(&first));
    EXPECT_FALSE(IsRectEmpty(&second));
    // Comparing right with left assumes that both links land on the same line of the 300 pixel
    // wide control.
    EXPECT_LT(first.right, second.left);
    // The link pieces are drawn in the link colour, the rest in black.
    EXPECT_GT(CountNear(dib_, first, kLinkRgb, 40), 5);
    EXPECT_GT(CountNear(dib_, second, kLinkRgb, 40), 5);
    // This strip holds the words before the first link. Black pixels without blue ones show that
    // the link colour is applied per piece and not to the whole text.
    const RECT before = {kArea.left, first.top, first.left - 2, first.bottom};  // clear of smoothing
    EXPECT_EQ(0, CountNear(dib_, before, kLinkRgb, 40));
    EXPECT_GT(CountNear(dib_, before, 0x000000, 40), 5);
    // Compared for equality, so the cursor flag is the only behaviour a control with links asks
    // for. Disabling the control takes it away without a repaint.
    EXPECT_EQ(SkinUI::kUIBehaviorWantsSetCursor, text->GetBehaviorFlags());
    text->SetUsable(false);
    EXPECT_EQ(0u, text->GetBehaviorFlags());
}

TEST_F(TextLinks, LongTextWrapsWithinTheControl)
{
    // Added directly because NewText uses the full 300 pixel width, which leaves no room beside
    // the control to look for overflow.
    auto* text = host_.Add(new CTextUI, RECT{0, 0, 120, 200});
    text->ApplyAttribute(L"showhtml", L"true");
    text->SetDisplayText(L"one two three four five six seven <a last>eight</a>");
    Paint(text);
    ASSERT_EQ(1, text->GetLinkCount());
    const RECT link = text->GetLinkRect(0);
    EXPECT_GT(link.top, 0);  // on a later line
    EXPECT_LE(link.right, 120);
    EXPECT_EQ(0, CountNear(dib_, RECT{121, 0, 300, 200}, 0x000000, 60));
}

TEST_F(TextLinks, ReleaseOnALinkRaisesItsIndexEvenWhenPressedOnAnother)
{
    CTextUI* text = NewText(L"<a first>First</a> then <a second>Second</a>");
    Paint(text);
    ASSERT_EQ(2, text->GetLinkCount());
    const POINT first = Centre(text->GetLinkRect(0));
    const POINT second = Centre(text->GetLinkRect(1));
    Send(text, SkinUI::kUIEventButtonDown, first);
    Send(text, SkinUI::kUIEventButtonUp, first);
    Send(text, SkinUI::kUIEventButtonDown, first);
    // Pressed on the first link but released on the second: this yields index 1, so the place of
    // the release decides and the press is not remembered.
    Send(text, SkinUI::kUIEventButtonUp, second);
    Send(text, SkinUI::kUIEventButtonUp, POINT{290, 190});  // no link there
    EXPECT_EQ((std::vector<WPARAM>{0, 1}), Links());
    EXPECT_EQ(std::vector<std::wstring>({L"link:links", L"link:links"}), host_.Raised());
}

TEST_F(TextLinks, NineLinksReportOnlyTheFirstEight)
{
    std::wstring markup;
    for (int i = 0; i < 9; ++i) {
        // The <n> after each link puts the next one on its own line, which the line pitch below
        // depends on.
        markup += L"<a target" + std::to_wstring(i) + L">link " + std::to_wstring(i) + L"</a><n>";
    }
    CTextUI* text = NewText(markup.c_str());
    Paint(text);
    ASSERT_EQ(CTextUI::kMaxLinks, text->GetLinkCount());
    const RECT seventh = text->GetLinkRect(6);
    const RECT eighth = text->GetLinkRect(7);
    // The ninth link has no rectangle to ask for, so its place is extrapolated. With tops at 96
    // and 112 the pitch would be 16 and the ninth line would start at 128.
    const int pitch = eighth.top - seventh.top;
    ASSERT_GT(pitch, 0);
    // The ninth link is drawn one line below the eighth, in the link colour...
    RECT ninth = eighth;
    OffsetRect(&ninth, 0, pitch);
    EXPECT_GT(CountNear(dib_, ninth, kLinkRgb, 40), 5);
    // ...but a click there raises nothing, while the eighth still answers.
    Send(text, SkinUI::kUIEventButtonUp, Centre(ninth));
    Send(text, SkinUI::kUIEventButtonUp, Centre(eighth));
    EXPECT_EQ((std::vector<WPARAM>{7}), Links());
}

TEST_F(TextLinks, PlainTextHasNoLinksNoHandAndRaisesNothing)
{
    // With markup off, the same string that would make a link is drawn as ordinary black text.
    CTextUI* text = NewText(L"<a target>not a link</a>", false);
    Paint(text);
    EXPECT_EQ(0, text->GetLinkCount());
    EXPECT_EQ(0u, text->GetBehaviorFlags());
    EXPECT_GT(CountNear(dib_, kArea, 0x000000, 40), 5);
    EXPECT_EQ(0, CountNear(dib_, kArea, kLinkRgb, 40));
    // The cursor outlives a single test, so it is set to the arrow first; a hand left over from
    // elsewhere would spoil the check.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    Send(text, SkinUI::kUIEventSetCursor, POINT{10, 8});
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), GetCursor());
    Send(text, SkinUI::kUIEventButtonDown, POINT{10, 8});
    Send(text, SkinUI::kUIEventButtonUp, POINT{10, 8});
    EXPECT_TRUE(Links().empty());
}

TEST_F(TextLinks, HandCursorOnlyOverALink)
{
    CTextUI* text = NewText(L"<a go>Go</a>");
    Paint(text);
    ASSERT_EQ(1, text->GetLinkCount());
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    Send(text, SkinUI::kUIEventSetCursor, Centre(text->GetLinkRect(0)));
    // System cursors loaded with a null instance are shared, so loading the hand again gives the
    // same handle and the two can be compared.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), GetCursor());
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    Send(text, SkinUI::kUIEventSetCursor, POINT{280, 180});
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), GetCursor());
}

TEST_F(TextLinks, EmptyTextDropsTheLinksAtTheNextPaint)
{
    CTextUI* text = NewText(L"<a a>A</a> <a b>B</a>");
    Paint(text);
    ASSERT_EQ(2, text->GetLinkCount());
    // Saved before the text is cleared, since the rectangle can no longer be asked for after the
    // next paint.
    const POINT first = Centre(text->GetLinkRect(0));
    text->SetDisplayText(L"");
    Paint(text);
    EXPECT_EQ(0, text->GetLinkCount());
    Send(text, SkinUI::kUIEventButtonUp, first);
    EXPECT_TRUE(Links().empty());
}

TEST_F(TextLinks, HotLinkFollowsTheMouseAndDisabledTextRaisesNothing)
{
    CTextUI* text = NewText(L"<a a>Alpha</a> and <a b>Beta</a>");
    Paint(text);
    ASSERT_EQ(2, text->GetLinkCount());
    const POINT second = Centre(text->GetLinkRect(1));
    Send(text, SkinUI::kUIEventMouseMove, second);
    EXPECT_EQ(1, text->GetHotLink());
    Send(text, SkinUI::kUIEventMouseMove, POINT{280, 180});
    EXPECT_EQ(-1, text->GetHotLink());
    // Makes the link hot again, so that the leave events below have a state to keep or to clear.
    Send(text, SkinUI::kUIEventMouseMove, second);
    // Leaving onto something floating over the link keeps it hot.
    Send(text, SkinUI::kUIEventMouseLeave, second);
    EXPECT_EQ(1, text->GetHotLink());
    Send(text, SkinUI::kUIEventMouseLeave, POINT{280, 180});
    EXPECT_EQ(-1, text->GetHotLink());

    text->SetUsable(false);
    // There was no repaint after disabling, so the link was still where it had been drawn; the
    // silence comes from the disabled state.
    Send(text, SkinUI::kUIEventButtonUp, second);
    EXPECT_TRUE(Links().empty());
}

}  // namespace
