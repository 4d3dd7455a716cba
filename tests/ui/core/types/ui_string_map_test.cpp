#include "ui/core/types/ui_string_map.h"

#include "tests/ui/core/support/member_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SkinUI::CUIStringMap;

namespace {

// The map's members in their documented order: buckets, bucket count, items.
struct MapLayout {
    void** buckets;
    int bucketCount;
    int itemCount;
};

int bucketCountOf(const CUIStringMap& map) {
    return memberLayoutOf<MapLayout>(map).bucketCount;
}

void* v(int n) {
    static char slots[64];
    return &slots[n];
}

// Every key in KeyAt order, and a guard against a chain that loops.
std::vector<std::wstring> keys(const CUIStringMap& map) {
    std::vector<std::wstring> out;
    for (int i = 0; i <= map.GetSize() + 1; ++i) {
        const wchar_t* key = map.KeyAt(i);
        if (key == nullptr) break;
        out.push_back(key);
    }
    return out;
}

TEST(CUIStringMapHash, MatchesTheDocumentedFunction) {
    struct Row {
        const wchar_t* key;
        std::uint32_t hash;
    };
    const Row rows[] = {
        {L"", 0},
        {L"a", 97},
        {L"ab", 98u * 33u + 97u},
        {L"abc", (99u * 33u + 98u) * 33u + 97u},
        {L"\xFFFF", 0xFFFFu},
        // Wraps at 32 bits.
        {L"zzzzzzzzzzzz", [] {
             std::uint32_t h = 0;
             for (int i = 0; i < 12; ++i) h = h * 33u + L'z';
             return h;
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.hash, CUIStringMap::HashKey(row.key));
    }
    EXPECT_EQ(11u, CUIStringMap::HashKey(L"ab") % 83u);
}

TEST(CUIStringMapBuckets, ConstructorMinimumAndResize) {
    struct Row {
        int requested;
        int buckets;
    };
    const Row rows[] = {{5, 16}, {-1, 16}, {0, 16}, {16, 16}, {83, 83}, {100, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requested);
        EXPECT_EQ(row.buckets, bucketCountOf(CUIStringMap(row.requested)));
    }
    EXPECT_EQ(83, bucketCountOf(CUIStringMap()));
    CUIStringMap map;
    map.Insert(L"a", v(1));
    map.Resize(3);  // no minimum
    EXPECT_EQ(3, bucketCountOf(map));
    EXPECT_EQ(0, map.GetSize());
    EXPECT_EQ(nullptr, map.Find(L"a"));
}

TEST(CUIStringMapItems, InsertSetFindRemove) {
    CUIStringMap map;
    EXPECT_EQ(nullptr, map.Find(L"x"));
    EXPECT_TRUE(map.Insert(L"x", v(1)));
    EXPECT_FALSE(map.Insert(L"x", v(2)));  // the old value stays
    EXPECT_EQ(v(1), map.Find(L"x"));
    EXPECT_EQ(v(1), map.Set(L"x", v(3)));
    EXPECT_EQ(v(3), map.Find(L"x"));
    EXPECT_EQ(nullptr, map.Set(L"y", v(4)));
    EXPECT_EQ(2, map.GetSize());
    EXPECT_EQ(nullptr, map.Find(L"X"));  // keys are case-sensitive
    EXPECT_TRUE(map.Insert(L"", v(5)));
    EXPECT_EQ(v(5), map.Find(L""));
    EXPECT_TRUE(map.Remove(L"x"));
    EXPECT_FALSE(map.Remove(L"x"));
    EXPECT_EQ(nullptr, map.Find(L"x"));
    EXPECT_EQ(2, map.GetSize());
    map.RemoveAll();
    EXPECT_EQ(0, map.GetSize());
    EXPECT_EQ(83, bucketCountOf(map));
    EXPECT_TRUE(map.Insert(L"x", v(6)));
}

TEST(CUIStringMapItems, LongKeysAreCopied) {
    CUIStringMap map;
    std::wstring key(100, L'k');
    map.Insert(key.c_str(), v(1));
    key[0] = L'j';
    EXPECT_EQ(nullptr, map.Find(key.c_str()));
    EXPECT_EQ(v(1), map.Find(std::wstring(100, L'k').c_str()));
}

TEST(CUIStringMapWithoutBuckets, EveryOperationDoesNothing) {
    CUIStringMap map;
    map.Insert(L"a", v(1));
    for (int count : {0, -4}) {
        SCOPED_TRACE(count);
        map.Resize(count);
        EXPECT_EQ(0, bucketCountOf(map));
        EXPECT_EQ(nullptr, map.Find(L"a"));
        EXPECT_FALSE(map.Insert(L"a", v(1)));
        EXPECT_EQ(v(2), map.Set(L"a", v(2)));
        EXPECT_FALSE(map.Remove(L"a"));
        EXPECT_EQ(nullptr, map.KeyAt(0));
        EXPECT_EQ(0, map.GetSize());
    }
}

TEST(CUIStringMapOrder, KeyAtRunsFromTheLastBucketAlongEachChain) {
    CUIStringMap map;
    // "a" hashes to 97 (bucket 14), "b" to 98 (bucket 15), "ab" to bucket 11;
    // U+00B4 hashes to 180, bucket 14 again.
    map.Insert(L"a", v(1));
    map.Insert(L"b", v(2));
    map.Insert(L"ab", v(3));
    map.Insert(L"\x00B4", v(4));
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"\x00B4", L"a", L"ab"}), keys(map));
    EXPECT_EQ(nullptr, map.KeyAt(4));
    EXPECT_EQ(nullptr, map.KeyAt(-1));
}

TEST(CUIStringMapOrder, FindMovesToTheFrontOnlyWhenAsked) {
    CUIStringMap map;
    map.Resize(1);  // one chain: the newest item at its head
    map.Insert(L"a", v(1));
    map.Insert(L"b", v(2));
    map.Insert(L"c", v(3));
    ASSERT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), keys(map));
    EXPECT_EQ(v(1), map.Find(L"a", false));
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), keys(map));
    EXPECT_EQ(v(1), map.Find(L"a"));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c", L"b"}), keys(map));
    EXPECT_EQ(v(2), map.Find(L"b", true));
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"a", L"c"}), keys(map));
    // Insert looks its key up with the flag set.
    EXPECT_FALSE(map.Insert(L"c", v(9)));
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), keys(map));
}

// After an item leaves the middle of a chain its neighbours must point at
// each other both ways: the next links are walked by KeyAt, the previous
// links by the unlink of a move to the front.
TEST(CUIStringMapChains, RemovingAnItemKeepsTheChainLinkedBothWays) {
    struct Row {
        const wchar_t* removed;
        const wchar_t* thenFound;
        std::vector<std::wstring> afterRemove;
        std::vector<std::wstring> afterFind;
    };
    // Chain before each row: d, c, b, a.
    const Row rows[] = {
        {L"c", L"b", {L"d", L"b", L"a"}, {L"b", L"d", L"a"}},
        {L"b", L"a", {L"d", L"c", L"a"}, {L"a", L"d", L"c"}},
        {L"d", L"a", {L"c", L"b", L"a"}, {L"a", L"c", L"b"}},  // the head
        {L"a", L"b", {L"d", L"c", L"b"}, {L"b", L"d", L"c"}},  // the tail
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.removed);
        CUIStringMap map;
        map.Resize(1);
        for (const wchar_t* key : {L"a", L"b", L"c", L"d"}) map.Insert(key, v(0));
        ASSERT_TRUE(map.Remove(row.removed));
        EXPECT_EQ(row.afterRemove, keys(map));
        EXPECT_EQ(v(0), map.Find(row.thenFound));
        EXPECT_EQ(row.afterFind, keys(map));
        // Every remaining item can still be moved to the front and removed.
        for (const std::wstring& key : row.afterFind) {
            EXPECT_EQ(v(0), map.Find(key.c_str()));
            EXPECT_EQ(key, map.KeyAt(0));
        }
        for (const std::wstring& key : row.afterFind) EXPECT_TRUE(map.Remove(key.c_str()));
        EXPECT_EQ(0, map.GetSize());
        EXPECT_EQ(nullptr, map.KeyAt(0));
    }
}

}  // namespace
