/*
 * Holds the type-independent half of a delegate: the object pointer and the raw bytes of the
 * function pointer, which the derived class turns back into a call.
 */
#include "ui/core/control/delegate.h"

namespace SkinUI {

CDelegateBase::CDelegateBase(void* object, const FunctionBits& function) : object_(object), function_(function) {}

CDelegateBase::CDelegateBase(const CDelegateBase& other) = default;

CDelegateBase::~CDelegateBase() = default;

bool CDelegateBase::Call(void* param) {
    return Execute(param);
}

bool CDelegateBase::SameTarget(const CDelegateBase& other) const {
    // Both the address and every stored byte must match, so one function bound to two objects
    // counts as two targets.
    return object_ == other.object_ &&
           std::memcmp(function_.bytes, other.function_.bytes, sizeof(function_.bytes)) == 0;
}

void* CDelegateBase::BoundObject() const {
    return object_;
}

const CDelegateBase::FunctionBits& CDelegateBase::BoundFunction() const {
    return function_;
}

}  // namespace SkinUI
