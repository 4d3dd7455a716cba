#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ui/core/render/msimg32_functions.h"

namespace testing_support {

// The two ways the render engine blends and fills gradients: through
// msimg32's functions, or its own replacements.
enum class BlendPath { Msimg32, Fallback };

inline std::string BlendPathName(const ::testing::TestParamInfo<BlendPath>& info)
{
    return info.param == BlendPath::Msimg32 ? "Msimg32" : "Fallback";
}

// Forces the render engine's own AlphaBlend and GradientFill for one scope.
class ForcedMsimg32Fallbacks {
public:
    explicit ForcedMsimg32Fallbacks(bool force) { SkinUI::ForceMsimg32Fallbacks(force); }
    ~ForcedMsimg32Fallbacks() { SkinUI::ForceMsimg32Fallbacks(false); }

    ForcedMsimg32Fallbacks(const ForcedMsimg32Fallbacks&) = delete;
    ForcedMsimg32Fallbacks& operator=(const ForcedMsimg32Fallbacks&) = delete;
};

// A test that runs once on each path.
class BlendPathTest : public ::testing::TestWithParam<BlendPath> {
protected:
    ForcedMsimg32Fallbacks fallbacks_{GetParam() == BlendPath::Fallback};
};

}  // namespace testing_support
