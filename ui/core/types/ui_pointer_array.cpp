/*
 * Implements the pointer array on malloc, realloc and free. PushBack and InsertItem first ask
 * GrowForOneMore for room and change the elements only when it succeeds. A failed allocation is
 * reported by a false result or leaves an empty array, not by an exception.
 */
#include "ui/core/types/ui_pointer_array.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

size_t bytesFor(int count) {
    return static_cast<size_t>(count) * sizeof(void*);
}

}  // namespace

CUIPointerArray::CUIPointerArray(int initialCapacity) : items_(nullptr), count_(0), capacity_(0) {
    if (initialCapacity > 0) {
        // If this fails, capacity_ stays 0 and the array is a valid empty one that grows later.
        items_ = static_cast<void**>(std::malloc(bytesFor(initialCapacity)));
        if (items_ != nullptr) capacity_ = initialCapacity;
    }
}

CUIPointerArray::CUIPointerArray(const CUIPointerArray& other) : CUIPointerArray() {
    for (int i = 0; i < other.count_; ++i) PushBack(other.items_[i]);
}

CUIPointerArray& CUIPointerArray::operator=(const CUIPointerArray& other) {
    // Without this test, assigning an array to itself would clear the elements before copying
    // them.
    if (this != &other) {
        Clear();
        for (int i = 0; i < other.count_; ++i) PushBack(other.items_[i]);
    }
    return *this;
}

CUIPointerArray::~CUIPointerArray() {
    std::free(items_);
}

bool CUIPointerArray::GrowForOneMore() {
    // With capacity 11, the tenth element still fits; adding the eleventh grows the storage to 22.
    if (count_ + 1 < capacity_) return true;
    if (capacity_ > INT_MAX / 2) return false;
    const int newCapacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    // realloc leaves the old block intact on failure, so items_ is replaced only after the null
    // test. From an empty array, items_ is null and this acts as malloc.
    void** grown = static_cast<void**>(std::realloc(items_, bytesFor(newCapacity)));
    if (grown == nullptr) return false;
    items_ = grown;
    capacity_ = newCapacity;
    return true;
}

bool CUIPointerArray::PushBack(void* item) {
    if (!GrowForOneMore()) return false;
    items_[count_++] = item;
    return true;
}

bool CUIPointerArray::InsertItem(int index, void* item) {
    if (index == count_) return PushBack(item);
    if (index < 0 || index > count_) return false;
    if (!GrowForOneMore()) return false;
    // The ranges overlap, hence memmove: inserting at 1 of 3 shifts two pointers up.
    std::memmove(items_ + index + 1, items_ + index, bytesFor(count_ - index));
    items_[index] = item;
    ++count_;
    return true;
}

bool CUIPointerArray::RemoveRange(int index, int count) {
    // Comparing with count_ - index avoids overflow of index + count and also refuses an index
    // past the end.
    if (index < 0 || count <= 0 || count > count_ - index) return false;
    std::memmove(items_ + index, items_ + index + count, bytesFor(count_ - index - count));
    count_ -= count;
    return true;
}

int CUIPointerArray::FindItem(void* item) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i] == item) return i;
    }
    return -1;
}

void* CUIPointerArray::ItemAt(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return items_[index];
}

void* CUIPointerArray::operator[](int index) const {
    return items_[index];
}

int CUIPointerArray::GetSize() const {
    return count_;
}

bool CUIPointerArray::IsEmptyList() const {
    return count_ == 0;
}

void CUIPointerArray::Clear() {
    // The storage goes too, so the next PushBack starts again at kFirstCapacity.
    std::free(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

void CUIPointerArray::Resize(int count) {
    Clear();
    if (count <= 0) return;
    // calloc zeroes the block, which makes the elements null. No slot is left free, so the next
    // PushBack grows at once.
    items_ = static_cast<void**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    if (items_ == nullptr) return;
    count_ = count;
    capacity_ = count;
}

}  // namespace SkinUI
