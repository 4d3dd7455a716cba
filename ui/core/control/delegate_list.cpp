/*
 * Owns the cloned delegates of an event and calls them in the order they were added.
 */
#include "ui/core/control/delegate_list.h"

namespace SkinUI {

CDelegateList::~CDelegateList() {
    for (int i = 0; i < delegates_.GetSize(); ++i) delete At(i);
}

CDelegateBase* CDelegateList::At(int index) const {
    return static_cast<CDelegateBase*>(delegates_[index]);
}

void CDelegateList::Add(const CDelegateBase& delegate) {
    for (int i = 0; i < delegates_.GetSize(); ++i) {
        if (At(i) != nullptr && At(i)->SameTarget(delegate)) return;
    }
    CDelegateBase* copy = delegate.Clone();
    // A copy the array could not take is deleted here, as nothing else would own it.
    if (copy != nullptr && !delegates_.PushBack(copy)) delete copy;
}

bool CDelegateList::HasAny() const {
    return !delegates_.IsEmptyList();
}

bool CDelegateList::InvokeAll(void* param) {
    // The size is read again at each step, so a delegate added during the walk is still called in
    // it.
    for (int i = 0; i < delegates_.GetSize(); ++i) {
        CDelegateBase* delegate = At(i);
        if (delegate != nullptr && !delegate->Call(param)) return false;
    }
    return true;
}

}  // namespace SkinUI
