// Where the combo's drop-down opens: a table of plain rectangles.
#include <gtest/gtest.h>

#include "ui/controls/combo/combo_popup_geometry.h"

using SkinUI::ComboPopupInput;
using SkinUI::ComboPopupPlan;
using SkinUI::PlanComboPopup;

namespace {

ComboPopupInput Input()
{
    ComboPopupInput in;
    in.owner = RECT{20, 100, 220, 130};
    in.clientToScreen = POINT{100, 50};
    in.dropBox = SIZE{0, 150};
    in.pad = 4;
    in.topWindow = RECT{100, 50, 700, 650};
    in.workArea = RECT{0, 0, 1280, 1000};
    return in;
}

TEST(ComboPopupGeometry, Table)
{
    struct Case {
        const char* what;
        int itemsHeight;
        int selectedBottom;
        int dropWidth;
        RECT owner;
        RECT expected;
        int shift;
        int pendingScroll;
    };
    const Case cases[] = {
        // Three 24-pixel items with pads, none selected: below the combo.
        {"below the combo", 84, 0, 0, {20, 100, 220, 130}, {120, 180, 320, 272}, 0, 0},
        // The second item selected: the list moves up so it covers the combo.
        {"selected item over the combo", 84, 56, 0, {20, 100, 220, 130}, {120, 124, 320, 216}, 0, 0},
        {"drop width replaces the combo's", 84, 0, 300, {20, 100, 220, 130}, {120, 180, 420, 272}, 0, 0},
        // Many items: the height stops at the drop box.
        {"capped at the drop box", 400, 0, 0, {20, 100, 220, 130}, {120, 180, 320, 330}, 0, 0},
        // Near the window's top edge: pushed down to 30 inside it (shift: the
        // -8 for a selection other than the sixth plus the 140 it moved), and
        // the body scrolls so the selected item shows.
        {"kept 30 below the window top", 400, 140, 0, {20, 0, 220, 30}, {120, 80, 320, 230}, 132, 130},
        // Near the bottom: lifted to the window's bottom, 30 shorter.
        {"lifted at the window bottom", 84, 0, 0, {20, 500, 220, 530}, {120, 558, 320, 620}, -22, 0},
        // An empty combo: two pads high.
        {"empty", 0, 0, 0, {20, 100, 220, 130}, {120, 180, 320, 188}, 0, 0},
    };
    for (const Case& c : cases) {
        ComboPopupInput in = Input();
        in.itemsHeight = c.itemsHeight;
        in.selectedBottom = c.selectedBottom;
        in.dropBox.cx = c.dropWidth;
        in.owner = c.owner;
        const ComboPopupPlan plan = PlanComboPopup(in);
        EXPECT_EQ(c.expected.left, plan.rect.left) << c.what;
        EXPECT_EQ(c.expected.top, plan.rect.top) << c.what;
        EXPECT_EQ(c.expected.right, plan.rect.right) << c.what;
        EXPECT_EQ(c.expected.bottom, plan.rect.bottom) << c.what;
        EXPECT_EQ(c.shift, plan.shift) << c.what;
        EXPECT_EQ(c.pendingScroll, plan.pendingScrollY) << c.what;
    }
}

TEST(ComboPopupGeometry, OpensAboveWhenItWouldPassTheWorkArea)
{
    ComboPopupInput in = Input();
    in.topWindow = RECT{0, 0, 1280, 2000};  // a window taller than the work area
    in.workArea = RECT{0, 0, 1280, 400};
    in.owner = RECT{20, 300, 220, 330};
    in.itemsHeight = 84;
    const ComboPopupPlan plan = PlanComboPopup(in);
    EXPECT_EQ(350 - 92, plan.rect.top);
    EXPECT_EQ(350, plan.rect.bottom);  // the combo's top on the screen
}

TEST(ComboPopupGeometry, ASelectionFarDownScrollsTheBodyToIt)
{
    ComboPopupInput in = Input();
    in.itemsHeight = 1000;
    in.selectedBottom = 600;  // item far below the drop box's 150 pixels
    const ComboPopupPlan plan = PlanComboPopup(in);
    // The list starts 150 above the combo's bottom; the body scrolls by
    // 2 * pad + shift + selectedBottom - drop height.
    EXPECT_EQ(8 + plan.shift + 600 - 150, plan.pendingScrollY);
    EXPECT_GT(plan.pendingScrollY, 0);
}

}  // namespace
