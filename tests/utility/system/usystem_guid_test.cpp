#include "utility/system/usystem_guid.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <set>

namespace {

TEST(GuidStringTest, FormatsGroupsWithThirdInLowerCase)
{
    const GUID guid = {0x0A1B2C3D, 0xABCD, 0xEF01, {0xAB, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xEF}};
    EXPECT_EQ(L"0A1B2C3D_ABCD_ef01_ABCD_0123456789EF", utility::usystem::formatGuid(guid));
}

TEST(GuidStringTest, NewGuidsHaveTheLayoutAndDiffer)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 50; ++i) {
        const std::wstring text = utility::usystem::createGuidString();
        ASSERT_EQ(36u, text.size());
        for (size_t pos : {8u, 13u, 18u, 23u})
            EXPECT_EQ(L'_', text[pos]) << text;
        for (size_t pos = 0; pos < text.size(); ++pos) {
            if (text[pos] == L'_')
                continue;
            EXPECT_TRUE(std::iswxdigit(text[pos])) << text;
            if (pos < 14 || pos > 17) {
                EXPECT_FALSE(std::iswlower(text[pos])) << text;
            }
        }
        seen.insert(text);
    }
    EXPECT_EQ(50u, seen.size());
}

}  // namespace
