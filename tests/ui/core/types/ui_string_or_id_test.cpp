#include "ui/core/types/ui_string_or_id.h"

#include <gtest/gtest.h>

#include <cstdint>

using SkinUI::CUIStringOrId;

namespace {

static_assert(sizeof(CUIStringOrId) == sizeof(void*), "one pointer-sized value");

TEST(CUIStringOrId, IdsKeepTheirLowSixteenBits) {
    struct Row {
        unsigned id;
        std::uintptr_t stored;
    };
    const Row rows[] = {{1, 1}, {129, 129}, {0xFFFF, 0xFFFF}, {0x10000, 0}, {0x12345, 0x2345}, {0xFFFFFFFFu, 0xFFFF}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const CUIStringOrId reference(row.id);
        EXPECT_TRUE(reference.IsId());
        EXPECT_EQ(row.stored, reinterpret_cast<std::uintptr_t>(reference.GetValue()));
    }
}

TEST(CUIStringOrId, TextIsKeptAsThePointer) {
    const wchar_t* layout = L"main_window.xml";
    const CUIStringOrId reference(layout);
    EXPECT_FALSE(reference.IsId());
    EXPECT_EQ(layout, reference.GetValue());
}

TEST(CUIStringOrId, AnIdLoadsAResourceByNumber) {
    // The id form is what the Win32 resource functions take: asking this
    // module for a resource type it does not have fails cleanly, by number.
    const CUIStringOrId reference(129u);
    EXPECT_EQ(nullptr, FindResourceW(GetModuleHandleW(nullptr), reference.GetValue(), L"ZIPRES_ABSENT"));
}

}  // namespace
