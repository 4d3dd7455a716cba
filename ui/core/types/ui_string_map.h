#pragma once

#include "ui/core/types/ui_string.h"

#include <cstdint>

namespace SkinUI {

// A hash map from text keys to untyped pointers, with chains that move a found
// item to their head. It owns its items and their keys, never the values.
class CUIStringMap {
public:
    // The bucket count every map of the framework is made with.
    static constexpr int kDefaultBuckets = 83;
    // The constructor never makes fewer buckets than this.
    static constexpr int kMinimumBuckets = 16;

    explicit CUIStringMap(int bucketCount = kDefaultBuckets);
    CUIStringMap(const CUIStringMap&) = delete;
    CUIStringMap& operator=(const CUIStringMap&) = delete;
    ~CUIStringMap();

    // h = h * 33 + character over the key from its last character to its
    // first, wrapping at 32 bits; the empty key hashes to 0.
    static std::uint32_t HashKey(const wchar_t* key);

    // Null when the key is absent. A found item is moved to the head of its
    // chain when asked.
    void* Find(const wchar_t* key, bool moveToFront = true);
    // False when the key is already there (its value is kept) or the map has
    // no buckets.
    bool Insert(const wchar_t* key, void* value);
    // Returns the key's previous value, or null when it was inserted; a map
    // without buckets stores nothing and returns the value it was given.
    void* Set(const wchar_t* key, void* value);
    // Deletes the item and its key, never the value.
    bool Remove(const wchar_t* key);
    void RemoveAll();
    // Deletes every item and replaces the buckets; a count below 1 leaves the
    // map without buckets. No minimum applies.
    void Resize(int bucketCount);
    // Items are counted from the last bucket to the first, each chain from its
    // head; null when the index is out of range.
    const wchar_t* KeyAt(int index) const;
    int GetSize() const;

private:
    struct Item {
        CUIString key;
        void* value;
        Item* prev;
        Item* next;
    };

    Item** BucketFor(const wchar_t* key) const;
    Item* FindItem(const wchar_t* key, bool moveToFront);
    void DeleteAllItems();

    Item** buckets_;
    int bucketCount_;
    int itemCount_;
};

}  // namespace SkinUI
