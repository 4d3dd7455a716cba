#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "utility/scoped_resource.h"

// Owners for COM interface pointers and for memory that the shell hands out
// from the COM task allocator.
namespace utility {

template <typename Interface>
struct ComInterfaceTraits {
    using pointer = Interface*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer object) noexcept { object->Release(); }
};

struct ItemIdListTraits {
    using pointer = PIDLIST_ABSOLUTE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer list) noexcept { ::CoTaskMemFree(list); }
};

template <typename Interface>
using ScopedComPtr = ScopedResource<ComInterfaceTraits<Interface>>;
using ScopedItemIdList = ScopedResource<ItemIdListTraits>;

// The out slot of a call that hands back an interface: typed, or untyped
// as QueryInterface and CoCreateInstance take it.
template <typename Interface>
class ComOutSlot {
public:
    explicit ComOutSlot(Interface** slot) noexcept : slot_(slot) {}
    operator Interface**() const noexcept { return slot_; }
    operator void**() const noexcept { return reinterpret_cast<void**>(slot_); }

private:
    Interface** slot_;
};

// Runs a call that fills the owner through the slot it is given, whatever
// the owner held released first. A failed call hands back no reference, so
// whatever a faulty object left in the slot is dropped, never released.
template <typename Interface, typename Call>
HRESULT fillCom(ScopedComPtr<Interface>& owner, Call&& call)
{
    const HRESULT result = call(ComOutSlot<Interface>(owner.put()));
    if (FAILED(result)) {
        owner.release();
    }
    return result;
}

// The object's interface, or an empty owner when it refuses.
template <typename Interface, typename Source>
ScopedComPtr<Interface> queryCom(Source* object, REFIID iid = __uuidof(Interface))
{
    ScopedComPtr<Interface> found;
    if (object != nullptr) {
        fillCom(found, [&](void** slot) { return object->QueryInterface(iid, slot); });
    }
    return found;
}

// A reference of one's own to an object someone else hands in.
template <typename Interface>
ScopedComPtr<Interface> retainCom(Interface* object) noexcept
{
    if (object != nullptr) {
        object->AddRef();
    }
    return ScopedComPtr<Interface>(object);
}

}  // namespace utility
