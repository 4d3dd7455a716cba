// The display-scale rule of the start-up: the framework scales only above
// 1.0, and its fonts move up by 3, or by 6 from a factor of 2.0.
#include <gtest/gtest.h>

#include <vector>

#include "downloader/app/program/startup/display_scale_setup.h"
#include "ui/core/manager/ui_manager.h"

namespace {

using SkinUI::CUIManager;

// The framework's scaling is process-wide: each case starts unscaled with a
// recognisable offset and leaves the process as it found it.
class DisplayScaleSetupTest : public ::testing::Test {
protected:
    static constexpr int kUntouchedOffset = -77;

    void SetUp() override
    {
        savedEnabled_ = CUIManager::IsScalingEnabled();
        savedFactor_ = CUIManager::ScaleFactor();
        savedOffset_ = CUIManager::ScaledFontOffset();
        reset();
    }
    void TearDown() override
    {
        CUIManager::EnableScaling(savedEnabled_);
        CUIManager::SetScaleFactor(savedFactor_);
        CUIManager::SetScaledFontOffset(savedOffset_);
    }
    static void reset()
    {
        CUIManager::EnableScaling(false);
        CUIManager::SetScaleFactor(1.0f);
        CUIManager::SetScaledFontOffset(kUntouchedOffset);
    }

private:
    bool savedEnabled_ = false;
    float savedFactor_ = 1.0f;
    int savedOffset_ = 0;
};

struct ScaleCase {
    float factor;
    bool scaling;
    float frameworkFactor;
    int fontOffset;
};

TEST_F(DisplayScaleSetupTest, ScalesAboveOneWithTheFontOffsetOfTheFactor)
{
    const std::vector<ScaleCase> cases = {
        {1.0f, false, 1.0f, kUntouchedOffset},
        {1.5f, true, 1.5f, 3},
        {2.0f, true, 2.0f, 6},
        // Not produced by the display-scale query, but the rule holds for them.
        {1.25f, true, 1.25f, 3},
        {2.5f, true, 2.5f, 6},
        {0.5f, false, 1.0f, kUntouchedOffset},
    };
    for (const ScaleCase& c : cases) {
        reset();
        installer::applyDisplayScale(c.factor);
        EXPECT_EQ(c.scaling, CUIManager::IsScalingEnabled()) << c.factor;
        EXPECT_FLOAT_EQ(c.frameworkFactor, CUIManager::ScaleFactor()) << c.factor;
        EXPECT_EQ(c.fontOffset, CUIManager::ScaledFontOffset()) << c.factor;
    }
}

TEST_F(DisplayScaleSetupTest, ScaledValuesFollowTheFactor)
{
    installer::applyDisplayScale(1.5f);
    EXPECT_EQ(150, CUIManager::ScaleValue(100));
    reset();
    installer::applyDisplayScale(1.0f);
    EXPECT_EQ(100, CUIManager::ScaleValue(100));
}

}  // namespace
