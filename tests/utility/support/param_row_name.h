#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Names table rows "Row0", "Row1", ... instead of gtest's byte dump.
template <typename Row>
std::string rowIndexName(const ::testing::TestParamInfo<Row>& info)
{
    return "Row" + std::to_string(info.index);
}

}  // namespace testing_support
