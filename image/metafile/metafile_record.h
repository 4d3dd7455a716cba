#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian fields of metafile bytes the caller knows are there.
inline uint16_t metafileLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t metafileLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// EMF text records. EMR_EXTTEXTOUT: its one text block (an EMRTEXT) starts
// at byte 36. EMR_POLYTEXTOUT: the number of blocks at 36, the 40-byte blocks
// from 40. EMR_SMALLTEXTOUT (not named by every SDK's headers) has no block.
constexpr size_t kEmfTextBlockAt = 36;
constexpr size_t kEmfTextBlockBytes = 40;
constexpr uint32_t kEmrSmallTextOut = 108;
// Not named by every SDK's headers either.
constexpr uint32_t kEmrSetTextJustification = 120;

// A view of one record's bytes whose reads past the end answer "does not fit":
// Has is false, U16 and U32 give 0.
struct MetafileRecordView {
    const uint8_t* bytes;
    size_t size;

    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    uint32_t U32(size_t offset) const { return Has(offset, 4) ? metafileLe32(bytes + offset) : 0; }
    uint16_t U16(size_t offset) const { return Has(offset, 2) ? metafileLe16(bytes + offset) : 0; }
    // A point's x or y where `pointBytes` is 8 (two signed 32-bit values) or
    // 4 (two signed 16-bit ones).
    int32_t PointX(size_t offset, size_t pointBytes) const { return Coordinate(offset, pointBytes); }
    int32_t PointY(size_t offset, size_t pointBytes) const { return Coordinate(offset + pointBytes / 2, pointBytes); }

private:
    int32_t Coordinate(size_t offset, size_t pointBytes) const
    {
        return pointBytes == 8 ? static_cast<int32_t>(U32(offset)) : static_cast<int16_t>(U16(offset));
    }
};
