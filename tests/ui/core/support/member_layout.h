#pragma once

#include <cstring>
#include <type_traits>

// Reads an object's private members through a test-side struct that mirrors
// their documented order, for facts (capacities, bucket counts) the type's
// interface does not expose.
template <class Layout, class T>
Layout memberLayoutOf(const T& object) {
    static_assert(sizeof(Layout) == sizeof(T), "the mirror must cover every member");
    static_assert(std::is_standard_layout<T>::value, "members in declaration order");
    Layout layout;
    std::memcpy(&layout, &object, sizeof(layout));
    return layout;
}
