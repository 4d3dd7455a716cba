#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class PixFile;
class PixImage;

// One format class as the dispatch sees it. A format serves the type ids
// firstTypeId..lastTypeId (a range for the JPEG 2000 family).
struct PixFormatEntry {
    const char* name;
    uint32_t firstTypeId;
    uint32_t lastTypeId;
    // A new object of the format class; null when it cannot be allocated.
    PixImage* (*create)();
    // The class's decoder, run on an object made by create.
    bool (*decode)(PixImage& object, PixFile* stream);
    // The class's encoder, run on a ghost of the image being saved; null for
    // a format the library does not write.
    bool (*encode)(PixImage& object, PixFile* stream);
    // Multi-frame formats report the frames they found even when they fail.
    bool keepsFrameCountOnFailure;
};

// The formats the dispatch can use. A format that is not built yet (or not
// at all) simply has no entry: asking for it fails like an unknown type.
class PixFormatRegistry {
public:
    PixFormatRegistry(std::initializer_list<const PixFormatEntry*> entries);

    // The formats compiled into this program.
    static const PixFormatRegistry& BuiltIn();

    // Null for an unknown type id and for a format without an entry.
    const PixFormatEntry* Find(uint32_t typeId) const;

private:
    std::vector<const PixFormatEntry*> entries_;
};
