#pragma once

namespace SkinUI {

// A growable array of untyped pointers. It never owns what the elements point
// to; it frees only its own storage.
class CUIPointerArray {
public:
    // Capacity the first growth of an empty array takes.
    static constexpr int kFirstCapacity = 11;

    // Storage for initialCapacity elements is taken when it is above 0.
    explicit CUIPointerArray(int initialCapacity = 0);
    CUIPointerArray(const CUIPointerArray& other);
    CUIPointerArray& operator=(const CUIPointerArray& other);
    ~CUIPointerArray();

    // Grows to twice the capacity (kFirstCapacity from none) when the new
    // count reaches it, so one slot always stays free. False, and the array
    // unchanged, when the storage cannot grow.
    bool PushBack(void* item);
    // index == count appends; an index outside 0..count is refused.
    bool InsertItem(int index, void* item);
    // False when index < 0, count <= 0 or the range runs past the end. The
    // storage never shrinks.
    bool RemoveRange(int index, int count);
    int FindItem(void* item) const;
    // Null outside 0..size-1.
    void* ItemAt(int index) const;
    // No range test.
    void* operator[](int index) const;
    int GetSize() const;
    bool IsEmptyList() const;
    void Clear();
    // Replaces the contents with count null elements.
    void Resize(int count);

private:
    bool GrowForOneMore();

    void** items_;
    int count_;
    int capacity_;
};

}  // namespace SkinUI
