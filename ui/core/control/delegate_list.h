#pragma once

#include "ui/core/control/delegate.h"
#include "ui/core/types/ui_pointer_array.h"

namespace SkinUI {

// An event source: the ordered delegates of one control event, held as heap
// copies that the list owns. There is no removal; delegates stay until the
// list goes with its control.
class CDelegateList {
public:
    CDelegateList() = default;
    CDelegateList(const CDelegateList&) = delete;
    CDelegateList& operator=(const CDelegateList&) = delete;
    ~CDelegateList();

    // Appends a Clone of the delegate unless one with the same target is
    // there already. The caller keeps its own delegate.
    void Add(const CDelegateBase& delegate);
    bool HasAny() const;
    // Calls the delegates in order; the first false ends the walk and is the
    // answer, otherwise (an empty list too) true.
    bool InvokeAll(void* param);

private:
    CDelegateBase* At(int index) const;

    CUIPointerArray delegates_;
};

}  // namespace SkinUI
