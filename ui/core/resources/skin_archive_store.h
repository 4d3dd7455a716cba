#pragma once

#include <cstddef>

namespace SkinUI {

// Unpacks a skin archive held in memory into the skin file map, replacing
// entries of the same path. All or nothing: when the extraction fails the map
// keeps none of the archive's files, so a window never draws half a skin.
bool StoreSkinArchive(const void* bytes, size_t size);

}  // namespace SkinUI
