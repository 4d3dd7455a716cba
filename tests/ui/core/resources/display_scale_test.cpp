/*
 * Checks the process-wide scaling settings of CUIManager and the arithmetic that ScaleValue and
 * ScaleRect do with them. The settings are static and outlive a test, so the first test relies on
 * running before anything has changed them, and the second sets the switch and the factor itself
 * before each check.
 */
#include "ui/core/manager/ui_manager.h"

#include <gtest/gtest.h>

namespace {

using SkinUI::CUIManager;

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// First in the program: it checks the settings of a fresh process.
TEST(DisplayScale, SettingsStartOffAndKeepWhatIsSet)
{
    EXPECT_FALSE(CUIManager::IsScalingEnabled());
    EXPECT_EQ(CUIManager::ScaleFactor(), 1.0f);
    EXPECT_EQ(CUIManager::ScaledFontOffset(), 0);
    CUIManager::SetScaledFontOffset(6);
    EXPECT_EQ(CUIManager::ScaledFontOffset(), 6);
}

TEST(DisplayScale, ValuesAreMultipliedAndTruncatedOnlyWhileScalingIsOn)
{
    CUIManager::EnableScaling(false);
    CUIManager::SetScaleFactor(1.5f);
    EXPECT_EQ(CUIManager::ScaleValue(7), 7);

    CUIManager::EnableScaling(true);
    // Results are cut towards zero, not rounded: 7 x 1.5 = 10.5 gives 10, -10.5 gives -10, and 3 x
    // 1.25 = 3.75 gives 3.
    const struct {
        float factor;
        int value;
        int scaled;
    } rows[] = {{1.5f, 7, 10}, {1.5f, -7, -10}, {1.5f, 0, 0}, {2.0f, 13, 26}, {1.25f, 3, 3}, {1.75f, 100, 175}};
    for (const auto& row : rows) {
        CUIManager::SetScaleFactor(row.factor);
        EXPECT_EQ(CUIManager::ScaleValue(row.value), row.scaled) << row.factor << " x " << row.value;
    }
    CUIManager::SetScaleFactor(1.5f);
    // Each edge is scaled on its own, so sizes can shift: 1.5 becomes 1 and 4.5 becomes 4, and a
    // width of 2 turns into 3.
    EXPECT_TRUE(sameRect(CUIManager::ScaleRect(RECT{1, 1, 3, 3}), RECT{1, 1, 4, 4}));
    CUIManager::EnableScaling(false);
    EXPECT_TRUE(sameRect(CUIManager::ScaleRect(RECT{1, 1, 3, 3}), RECT{1, 1, 3, 3}));
}

}  // namespace
