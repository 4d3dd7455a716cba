#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/core/exif_summary.h"

class PixFile;

// Reads a JPEG file's marker sections up to the scan data and fills an
// ExifSummary from the frame header, the first comment and the APP1 EXIF
// block. Every offset inside the block is checked against the block before
// it is followed; problems land in the reader's own error text and never
// reach the image.
class ExifReader {
public:
    static constexpr int kReadExif = 1;
    static constexpr int kKeepImage = 2;
    static constexpr size_t kMaxSections = 20;
    static constexpr int kMaxNesting = 4;

    // With no summary the reader fills one of its own.
    explicit ExifReader(ExifSummary* summary);
    ExifReader(const ExifReader&) = delete;
    ExifReader& operator=(const ExifReader&) = delete;

    bool ReadSections(PixFile& stream, int mode);
    // `block` is the APP1 data after its length field.
    bool ParseExifBlock(const unsigned char* block, size_t length);
    void TakeComment(const unsigned char* section, size_t length);
    void TakeFrameHeader(const unsigned char* section, size_t length, int marker);

    double ValueAsDouble(const unsigned char* value, int format) const;
    uint16_t Read16(const unsigned char* bytes) const;
    uint32_t Read32(const unsigned char* bytes) const;

    const char* ErrorText() const { return error_; }
    const ExifSummary& Summary() const { return *summary_; }
    size_t SectionCount() const { return sections_.size(); }

private:
    struct Section {
        std::unique_ptr<unsigned char[]> data;
        int marker;
        size_t size;
    };
    struct Block {
        const unsigned char* base;  // offsets count from here
        size_t length;              // bytes usable from base
    };

    bool ParseDirectory(const Block& block, size_t start, int nesting);
    bool FollowLink(const Block& block, uint32_t offset, int nesting);
    void StoreTag(uint16_t tag, int format, const unsigned char* value, size_t byteCount);
    void StoreUserComment(const unsigned char* value, size_t byteCount);
    bool ReadRestOfImage(PixFile& stream);
    void SetError(const char* text);

    ExifSummary* summary_;
    std::unique_ptr<ExifSummary> ownSummary_;
    char error_[256] = {};
    double largestDimension_ = 0;
    bool bigEndian_ = false;
    bool commentTaken_ = false;
    // Directories parsed in the current block: links may form a web that a
    // nesting limit alone does not keep small.
    int directoriesLeft_ = 0;
    std::vector<Section> sections_;
};
