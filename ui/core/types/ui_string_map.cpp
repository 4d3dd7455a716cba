/*
 * Stores pointers by text key in an array of doubly linked chains. The key's hash modulo the
 * bucket count picks the chain, and FindItem is the search shared by lookup, insertion,
 * replacement and removal, with a null key treated as empty text. New and moved items go to the
 * head of their chain, which changes the order that KeyAt counts in. Resize both builds and tears
 * down the bucket array, and a bucket count of 0 marks a map that can hold nothing.
 */
#include "ui/core/types/ui_string_map.h"

#include <cwchar>
#include <new>

namespace SkinUI {

CUIStringMap::CUIStringMap(int bucketCount) : buckets_(nullptr), bucketCount_(0), itemCount_(0) {
    Resize(bucketCount < kMinimumBuckets ? kMinimumBuckets : bucketCount);
}

CUIStringMap::~CUIStringMap() {
    Resize(0);
}

std::uint32_t CUIStringMap::HashKey(const wchar_t* key) {
    std::uint32_t hash = 0;
    if (key == nullptr) return hash;
    // For "ab" the hash starts with 98 for 'b', then becomes 98 * 33 + 97 = 3331, which falls into
    // bucket 11 of 83.
    for (size_t i = std::wcslen(key); i > 0; --i) {
        hash = hash * 33u + static_cast<std::uint16_t>(key[i - 1]);
    }
    return hash;
}

// Needs at least one bucket, as the modulo would otherwise divide by zero; callers test for that
// first.
CUIStringMap::Item** CUIStringMap::BucketFor(const wchar_t* key) const {
    return &buckets_[HashKey(key) % static_cast<std::uint32_t>(bucketCount_)];
}

CUIStringMap::Item* CUIStringMap::FindItem(const wchar_t* key, bool moveToFront) {
    if (bucketCount_ == 0 || itemCount_ == 0) return nullptr;
    if (key == nullptr) key = L"";
    Item** head = BucketFor(key);
    for (Item* item = *head; item != nullptr; item = item->next) {
        if (!(item->key == key)) continue;
        // An item that is not the head has a predecessor, so prev can be followed without a test.
        if (moveToFront && item != *head) {
            item->prev->next = item->next;
            if (item->next != nullptr) item->next->prev = item->prev;
            item->prev = nullptr;
            item->next = *head;
            (*head)->prev = item;
            *head = item;
        }
        return item;
    }
    return nullptr;
}

void* CUIStringMap::Find(const wchar_t* key, bool moveToFront) {
    Item* item = FindItem(key, moveToFront);
    return item == nullptr ? nullptr : item->value;
}

bool CUIStringMap::Insert(const wchar_t* key, void* value) {
    // A refused duplicate is still moved to the head of its chain.
    if (bucketCount_ == 0 || FindItem(key, true) != nullptr) return false;
    if (key == nullptr) key = L"";
    Item** head = BucketFor(key);
    Item* item = new (std::nothrow) Item{CUIString(key), value, nullptr, *head};
    if (item == nullptr) return false;
    if (*head != nullptr) (*head)->prev = item;
    *head = item;
    ++itemCount_;
    return true;
}

void* CUIStringMap::Set(const wchar_t* key, void* value) {
    if (bucketCount_ == 0) return value;
    if (Item* item = FindItem(key, true)) {
        void* previous = item->value;
        // The item and its key stay; only the pointer is exchanged, and the old one goes back to
        // the caller.
        item->value = value;
        return previous;
    }
    Insert(key, value);
    return nullptr;
}

bool CUIStringMap::Remove(const wchar_t* key) {
    Item* item = FindItem(key, false);
    if (item == nullptr) return false;
    // A null prev marks the head of a chain, where the bucket slot itself has to be moved on.
    if (item->prev != nullptr) {
        item->prev->next = item->next;
    } else {
        *BucketFor(item->key.GetData()) = item->next;
    }
    if (item->next != nullptr) item->next->prev = item->prev;
    delete item;
    --itemCount_;
    return true;
}

void CUIStringMap::DeleteAllItems() {
    for (int i = 0; i < bucketCount_; ++i) {
        Item* item = buckets_[i];
        while (item != nullptr) {
            Item* next = item->next;
            delete item;
            item = next;
        }
        buckets_[i] = nullptr;
    }
    itemCount_ = 0;
}

void CUIStringMap::RemoveAll() {
    DeleteAllItems();
}

void CUIStringMap::Resize(int bucketCount) {
    DeleteAllItems();
    delete[] buckets_;
    buckets_ = nullptr;
    // Set to 0 before allocating, so that a failed allocation leaves a consistent map without
    // buckets.
    bucketCount_ = 0;
    if (bucketCount <= 0) return;
    buckets_ = new (std::nothrow) Item*[bucketCount]();
    if (buckets_ != nullptr) bucketCount_ = bucketCount;
}

// The returned text belongs to the item and ends with it. An index can name another key after an
// insertion, a removal or a Find that moves an item.
const wchar_t* CUIStringMap::KeyAt(int index) const {
    if (index < 0) return nullptr;
    int counted = 0;
    for (int bucket = bucketCount_ - 1; bucket >= 0; --bucket) {
        for (const Item* item = buckets_[bucket]; item != nullptr; item = item->next) {
            if (counted++ == index) return item->key.GetData();
        }
    }
    return nullptr;
}

int CUIStringMap::GetSize() const {
    return itemCount_;
}

}  // namespace SkinUI
