/*
 * Checks a growable array of untyped pointers: how its capacity grows, which indexes it accepts,
 * and what clearing, resizing and copying do. Tests build an array with filled(), change it, and
 * compare contents() with a list made by ps(), so elements are named by small numbers. Capacity is
 * read straight from the object's memory, which ties these tests to the member order of the class.
 */
#include "ui/core/types/ui_pointer_array.h"

#include "tests/ui/core/support/member_layout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using SkinUI::CUIPointerArray;

namespace {

// The array's members in their documented order: storage, count, capacity.
struct ArrayLayout {
    // Order and types must match the class: a member added or moved there would make capacityOf
    // read the wrong value without a compile error.
    void** items;
    int count;
    int capacity;
};

int capacityOf(const CUIPointerArray& array) {
    return memberLayoutOf<ArrayLayout>(array).capacity;
}

// Distinct non-null pointers that a test can name by number.
void* p(int n) {
    // The array is static, so a number gives the same address on each call; n must stay within 0
    // to 63.
    static char slots[64];
    return &slots[n];
}

std::vector<void*> contents(const CUIPointerArray& array) {
    std::vector<void*> out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array[i]);
    return out;
}

// Pushes p(0) to p(count - 1), so an element's number equals its starting index. The growth rule
// sets the capacity: 3 elements have 11 slots, 12 have 22.
CUIPointerArray filled(int count) {
    CUIPointerArray array;
    for (int i = 0; i < count; ++i) array.PushBack(p(i));
    return array;
}

std::vector<void*> ps(std::initializer_list<int> numbers) {
    std::vector<void*> out;
    for (int n : numbers) out.push_back(p(n));
    return out;
}

TEST(CUIPointerArrayGrowth, ElevenSlotsFirstThenDoubling) {
    CUIPointerArray array;
    EXPECT_EQ(0, capacityOf(array));
    EXPECT_TRUE(array.IsEmptyList());
    struct Row {
        int afterPushes;
        int capacity;
    };
    // The capacity doubles when the new count reaches it: one slot stays free.
    const Row rows[] = {{1, 11}, {10, 11}, {11, 22}, {21, 22}, {22, 44}};
    // Runs on across the rows, which grow one array: the first row pushes one element, the second
    // nine more to reach ten.
    int pushed = 0;
    for (const Row& row : rows) {
        while (pushed < row.afterPushes) ASSERT_TRUE(array.PushBack(p(pushed++)));
        SCOPED_TRACE(row.afterPushes);
        EXPECT_EQ(row.capacity, capacityOf(array));
        EXPECT_EQ(row.afterPushes, array.GetSize());
    }
    for (int i = 0; i < array.GetSize(); ++i) EXPECT_EQ(p(i), array.ItemAt(i));
}

TEST(CUIPointerArrayGrowth, InitialCapacityIsAllocated) {
    CUIPointerArray array(5);
    EXPECT_EQ(5, capacityOf(array));
    EXPECT_EQ(0, array.GetSize());
    // Four elements leave one slot of five free, so nothing grows; the fifth brings the count to
    // the capacity, which doubles to 10.
    for (int i = 0; i < 4; ++i) array.PushBack(p(i));
    EXPECT_EQ(5, capacityOf(array));
    array.PushBack(p(4));
    EXPECT_EQ(10, capacityOf(array));
    // A negative request is treated as no storage.
    EXPECT_EQ(0, capacityOf(CUIPointerArray(-3)));
}

TEST(CUIPointerArrayInsert, IndexRules) {
    struct Row {
        int index;
        bool accepted;
        std::vector<void*> expected;
    };
    const Row rows[] = {
        {3, true, ps({0, 1, 2, 9})},   // index == size appends
        {0, true, ps({9, 0, 1, 2})},
        {1, true, ps({0, 9, 1, 2})},
        {4, false, ps({0, 1, 2})},     // size + 1
        {-1, false, ps({0, 1, 2})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // A fresh array per row, so an accepted insert does not affect the next case. A refused
        // one must leave the contents untouched.
        CUIPointerArray array = filled(3);
        EXPECT_EQ(row.accepted, array.InsertItem(row.index, p(9)));
        EXPECT_EQ(row.expected, contents(array));
    }
}

TEST(CUIPointerArrayInsert, GrowsAtTheCapacityEdge) {
    // Ten elements are the most that 11 slots hold before growth. The insert at the front makes
    // eleven, so the storage doubles while each old element moves up one: p(9) goes from index 9
    // to 10.
    CUIPointerArray array = filled(10);
    ASSERT_EQ(11, capacityOf(array));
    ASSERT_TRUE(array.InsertItem(0, p(20)));
    EXPECT_EQ(22, capacityOf(array));
    EXPECT_EQ(11, array.GetSize());
    EXPECT_EQ(p(20), array[0]);
    EXPECT_EQ(p(9), array[10]);
}

TEST(CUIPointerArrayRemove, RangeRules) {
    struct Row {
        int index;
        int count;
        bool accepted;
        std::vector<void*> expected;
    };
    // A range is refused as a whole, not trimmed: index 1 with count 4 would end at 5 in an array
    // of 4, so nothing is removed. A count of zero is refused as well.
    const Row rows[] = {
        {0, 4, true, {}},                // the whole array
        {1, 4, false, ps({0, 1, 2, 3})}, // runs past the end
        {1, 2, true, ps({0, 3})},
        {3, 1, true, ps({0, 1, 2})},
        {0, 0, false, ps({0, 1, 2, 3})},
        {-1, 1, false, ps({0, 1, 2, 3})},
        {2, -1, false, ps({0, 1, 2, 3})},
        {4, 1, false, ps({0, 1, 2, 3})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " " << row.count);
        CUIPointerArray array = filled(4);
        const int capacity = capacityOf(array);
        EXPECT_EQ(row.accepted, array.RemoveRange(row.index, row.count));
        EXPECT_EQ(row.expected, contents(array));
        EXPECT_EQ(capacity, capacityOf(array));  // the storage never shrinks
    }
}

TEST(CUIPointerArrayAccess, FindAndItemAt) {
    CUIPointerArray array = filled(3);
    // p(1) now sits at indexes 1 and 3, which makes the first match distinguishable from the last.
    array.PushBack(p(1));
    EXPECT_EQ(1, array.FindItem(p(1)));  // the first equal element
    EXPECT_EQ(-1, array.FindItem(p(7)));
    EXPECT_EQ(p(2), array.ItemAt(2));
    // The size is 4, so index 4 is the first one past the end.
    EXPECT_EQ(nullptr, array.ItemAt(4));
    EXPECT_EQ(nullptr, array.ItemAt(-1));
    EXPECT_EQ(nullptr, CUIPointerArray().ItemAt(0));
}

TEST(CUIPointerArrayStorage, ClearAndResize) {
    CUIPointerArray array = filled(5);
    // Unlike RemoveRange, Clear gives up the storage as well as the elements.
    array.Clear();
    EXPECT_EQ(0, array.GetSize());
    EXPECT_EQ(0, capacityOf(array));
    // Resize allocates exactly the size asked for and fills it with null pointers, with no spare
    // slot; the next push therefore doubles 4 to 8.
    array.Resize(4);
    EXPECT_EQ(4, array.GetSize());
    EXPECT_EQ(4, capacityOf(array));
    EXPECT_EQ(std::vector<void*>(4, nullptr), contents(array));
    array.PushBack(p(1));
    EXPECT_EQ(8, capacityOf(array));
    EXPECT_EQ(p(1), array[4]);
    array.Resize(0);
    EXPECT_TRUE(array.IsEmptyList());
}

TEST(CUIPointerArrayCopy, CopiesElementsNotStorage) {
    CUIPointerArray source = filled(12);
    CUIPointerArray copy(source);
    EXPECT_EQ(contents(source), contents(copy));
    // Changing the copy must leave the source at 12 elements, which shared storage would not.
    copy.RemoveRange(0, 1);
    EXPECT_EQ(12, source.GetSize());
    CUIPointerArray assigned = filled(2);
    assigned = source;
    EXPECT_EQ(contents(source), contents(assigned));
    // Self-assignment must not release the elements before they are copied.
    assigned = assigned;
    EXPECT_EQ(contents(source), contents(assigned));
}

}  // namespace
