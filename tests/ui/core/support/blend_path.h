#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The two ways the render engine blends and fills gradients: through
// msimg32's functions, or its own replacements.
enum class BlendPath { Msimg32, Fallback };

inline std::string BlendPathName(const ::testing::TestParamInfo<BlendPath>& info)
{
    return info.param == BlendPath::Msimg32 ? "Msimg32" : "Fallback";
}

}  // namespace testing_support
