#pragma once

#include <cstddef>

namespace common {

// Writes the qualified name of the function described by `signature` to
// `out` (at most outSize - 1 characters, always terminated) and returns its
// length. The signature may be a plain name ("wWinMain") or the compiler's
// full text ("static bool ns::Foo::bar(int) const", templates with their
// "[with ...]" clause, lambdas); return types, specifiers, parameter lists
// and qualifiers are left out ("ns::Foo::bar", "ns::Foo::run::<lambda>").
// A text it cannot read is copied as it is. Uses no heap.
std::size_t extractFunctionName(const char* signature, char* out, std::size_t outSize);

}  // namespace common
