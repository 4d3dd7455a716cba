// The EXIF block of an APP1 section: a TIFF-style header and linked
// directories of 12-byte entries whose values lie inside the entry or at an
// offset in the block.
#include <cmath>
#include <cstring>

#include "image/jpeg/exif_reader.h"

namespace {

// Turns an EXIF block into fields of the reader's ExifSummary. ParseExifBlock checks the header,
// sets the byte order that Read16 and Read32 depend on, and starts ParseDirectory on the directory
// after the header. ParseDirectory bounds each entry's value, follows links to other directories
// through FollowLink, and hands the remaining tags to StoreTag, which converts numbers with
// ValueAsDouble. Directories share one summary, one error text and one budget of directories, so a
// field set in one can be overwritten from another. The sensor width is worked out last, since its
// inputs may come from different entries.
constexpr size_t kOffsetBase = 6;
// Two bytes of tag, two of format, four of component count, then four holding the value or its
// offset.
constexpr size_t kExifEntryBytes = 12;
// A block may link its directories into a web; no real file has this many.
constexpr int kMaxDirectories = 32;

// Bytes per component, indexed by format code. ParseDirectory rejects codes outside 1 to 12 before
// indexing, so slot 0 is never used.
constexpr int kFormatSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// ParseDirectory handles the thumbnail and link tags itself; the others go to StoreTag, which
// ignores a tag it has no case for.
enum ExifTag : uint16_t {
    kTagMake = 0x010F,
    kTagModel = 0x0110,
    kTagOrientation = 0x0112,
    kTagXResolution = 0x011A,
    kTagYResolution = 0x011B,
    kTagResolutionUnit = 0x0128,
    kTagThumbnailOffset = 0x0201,
    kTagThumbnailLength = 0x0202,
    kTagExposureTime = 0x829A,
    kTagFNumber = 0x829D,
    kTagExifOffset = 0x8769,
    kTagExposureProgram = 0x8822,
    kTagIsoSpeed = 0x8827,
    kTagExifVersion = 0x9000,
    kTagDateTimeOriginal = 0x9003,
    kTagCompressedBitsPerPixel = 0x9102,
    kTagShutterSpeed = 0x9201,
    kTagAperture = 0x9202,
    kTagBrightness = 0x9203,
    kTagExposureBias = 0x9204,
    kTagMaxAperture = 0x9205,
    kTagSubjectDistance = 0x9206,
    kTagMeteringMode = 0x9207,
    kTagLightSource = 0x9208,
    kTagFlash = 0x9209,
    kTagFocalLength = 0x920A,
    kTagUserComment = 0x9286,
    kTagPixelXDimension = 0xA002,
    kTagPixelYDimension = 0xA003,
    kTagInteropOffset = 0xA005,
    kTagFocalPlaneXResolution = 0xA20E,
    kTagFocalPlaneYResolution = 0xA20F,
    kTagFocalPlaneUnit = 0xA210,
};

// Stops at a NUL, at the end of the value or one short of capacity, whichever comes first, so the
// value needs no terminator of its own. Capacity must be at least 1, because the terminator is
// always written.
void copyText(char* target, size_t capacity, const unsigned char* value, size_t byteCount)
{
    size_t n = 0;
    while (n + 1 < capacity && n < byteCount && value[n] != 0) {
        target[n] = static_cast<char>(value[n]);
        ++n;
    }
    target[n] = '\0';
}

// Inches per unit of EXIF's ResolutionUnit and FocalPlaneResolutionUnit.
bool unitFactor(int unit, float& factor)
{
    switch (unit) {
    case 1:
    case 2:
        factor = 1.0f;
        return true;
    case 3:
        factor = 0.3937008f;
        return true;
    case 4:
        factor = 0.03937008f;
        return true;
    case 5:
        factor = 0.00003937008f;
        return true;
    default:
        // The factor is left untouched, so a summary field passed in keeps its earlier value when
        // the unit is unknown.
        return false;
    }
}

}  // namespace

uint16_t ExifReader::Read16(const unsigned char* bytes) const
{
    return bigEndian_ ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : static_cast<uint16_t>(bytes[1] << 8 | bytes[0]);
}

uint32_t ExifReader::Read32(const unsigned char* bytes) const
{
    if (bigEndian_) {
        // Each byte is widened to unsigned first: as a plain int, a byte of 0x80 or more shifted
        // by 24 would reach the sign bit.
        return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
               static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    }
    return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

// Reads the first component only. The caller must make sure that the format's full size is
// readable at value; ParseDirectory does so by skipping entries with no components. Text and
// undefined data (2 and 7) have no number and give 0.
double ExifReader::ValueAsDouble(const unsigned char* value, int format) const
{
    switch (format) {
    case 1:
        return value[0];
    case 6:
        return static_cast<signed char>(value[0]);
    case 3:
        return Read16(value);
    case 8:
        return static_cast<int16_t>(Read16(value));
    case 4:
        return Read32(value);
    case 9:
        return static_cast<int32_t>(Read32(value));
    case 5:
    case 10: {
        const int32_t numerator = static_cast<int32_t>(Read32(value));
        const int32_t denominator = static_cast<int32_t>(Read32(value + 4));
        // A zero denominator gives 0 instead of a division by zero; 1/125 gives 0.008.
        return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case 11: {
        const uint32_t bits = Read32(value);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    case 12: {
        const uint64_t bits = bigEndian_ ? (static_cast<uint64_t>(Read32(value)) << 32 | Read32(value + 4))
                                         : (static_cast<uint64_t>(Read32(value + 4)) << 32 | Read32(value));
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        return d;
    }
    default:
        return 0.0;
    }
}

bool ExifReader::ParseExifBlock(const unsigned char* block, size_t length)
{
    // These resets come before the header checks, so even a rejected block clears them. Other
    // summary fields keep what they held, which matters to the "still 0" tests in StoreTag.
    summary_->flashFired = 0;
    summary_->comment[0] = '\0';
    largestDimension_ = 0;
    directoriesLeft_ = kMaxDirectories;

    // 14 bytes are the 6-byte mark plus the 8-byte TIFF header; the fixed reads below rely on
    // them.
    if (length < 14 || std::memcmp(block, "Exif\0\0", 6) != 0) {
        SetError("Incorrect Exif header");
        return false;
    }
    if (std::memcmp(block + 6, "II", 2) == 0) {
        bigEndian_ = false;
    } else if (std::memcmp(block + 6, "MM", 2) == 0) {
        bigEndian_ = true;
    } else {
        SetError("Invalid Exif alignment marker.");
        return false;
    }
    if (Read16(block + 8) != 0x2A) {
        SetError("Invalid Exif start (1)");
        return false;
    }
    const uint32_t firstOffset = Read32(block + 10);
    // Offsets in the block count from the byte-order mark, not from "Exif", so base moves on by 6
    // and length shrinks by the same amount to keep the bounds checks true.
    const Block usable{block + kOffsetBase, length - kOffsetBase};
    if (!ParseDirectory(usable, 14 - kOffsetBase, 0)) {
        return false;
    }
    // An offset of 8 names the directory just parsed (14 - 6), so only a larger one is followed.
    // Unlike links met inside a directory, a failure here fails the whole block, though fields
    // already stored stay.
    if (firstOffset > 8 && !FollowLink(usable, firstOffset, 0)) {
        return false;
    }
    // Pixels divided by pixels per unit, times inches per unit, gives inches: 3000 pixels at 2000
    // per centimetre are 3000 * 0.3937008 / 2000, about 0.59. A resolution of 0 skips the
    // division.
    if (summary_->focalPlaneXResolution != 0) {
        summary_->sensorWidth = static_cast<float>(largestDimension_ * summary_->focalPlaneUnit /
                                                   summary_->focalPlaneXResolution);
    }
    return true;
}

bool ExifReader::FollowLink(const Block& block, uint32_t offset, int nesting)
{
    if (offset >= block.length) {
        SetError("Illegal subdirectory link");
        return false;
    }
    // Levels 0 to 4 are parsed and level 5 is refused. It returns true so that what was read so
    // far still counts, with only the error text recording the cut.
    if (nesting > kMaxNesting) {
        SetError("Maximum directory nesting exceeded (corrupt exif header)");
        return true;
    }
    return ParseDirectory(block, offset, nesting);
}

bool ExifReader::ParseDirectory(const Block& block, size_t start, int nesting)
{
    // The budget is shared by the whole block, so directories that link back to each other run out
    // of it. Running out is not a failure: the caller carries on with what it has.
    if (directoriesLeft_-- <= 0) {
        SetError("Maximum directory nesting exceeded (corrupt exif header)");
        return true;
    }
    if (start + 2 > block.length) {
        SetError("Illegally sized directory");
        return false;
    }
    const unsigned char* directory = block.base + start;
    const size_t count = Read16(directory);
    // Requires the entries and the two bytes read after them to fit. With start 8 and one entry,
    // 26 may not exceed length + 2, so length must be at least 24, and the read at 22 and 23 stays
    // inside.
    if (start + 2 + kExifEntryBytes * count + 4 > block.length + 2) {
        SetError("Illegally sized directory");
        return false;
    }

    // Offset and size are gathered per directory, since they arrive as separate entries in either
    // order.
    uint32_t thumbnailOffset = 0;
    uint32_t thumbnailSize = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = directory + 2 + kExifEntryBytes * i;
        const uint16_t tag = Read16(entry);
        const int format = Read16(entry + 2);
        const uint32_t components = Read32(entry + 4);
        if (format < 1 || format > 12) {
            SetError("Illegal format code in EXIF dir");
            return false;
        }
        // Computed in 64 bits because components comes straight from the file: 0xFFFFFFFF
        // components of 8 bytes would wrap in 32 bits and slip past the bounds check below.
        const uint64_t byteCount = static_cast<uint64_t>(components) * kFormatSizes[format];
        const unsigned char* value = entry + 8;
        if (byteCount > 4) {
            const uint32_t offset = Read32(entry + 8);
            if (offset + byteCount > block.length) {
                SetError("Illegal pointer offset value in EXIF.");
                return false;
            }
            value = block.base + offset;
        }
        // A value shorter than its format reads as 0 rather than past the entry.
        if (byteCount < static_cast<uint64_t>(kFormatSizes[format])) {
            // Only a component count of 0 gets here, as byteCount is otherwise at least one full
            // component. The tag is skipped and its field keeps its value.
            continue;
        }
        if (tag == kTagThumbnailOffset) {
            thumbnailOffset = static_cast<uint32_t>(ValueAsDouble(value, format));
        } else if (tag == kTagThumbnailLength) {
            thumbnailSize = static_cast<uint32_t>(ValueAsDouble(value, format));
        } else if (tag == kTagExifOffset || tag == kTagInteropOffset) {
            const uint32_t link = Read32(value);
            if (link > 8) {
                if (link >= block.length) {
                    SetError("Illegal subdirectory link");
                    return false;
                }
                // The result is not used: a broken subdirectory leaves its error text, but the
                // remaining entries here are still read.
                FollowLink(block, link, nesting + 1);
            }
        } else {
            StoreTag(tag, format, value, static_cast<size_t>(byteCount));
        }
    }

    const uint16_t next = Read16(directory + 2 + kExifEntryBytes * count);
    if (next != 0) {
        if (next >= block.length) {
            SetError("Illegal subdirectory link");
            return false;
        }
        FollowLink(block, next, nesting + 1);
    }
    // Runs after the linked directories, so a thumbnail found here replaces one found deeper. The
    // summary gets a pointer into the block, not a copy, and it is valid only as long as the
    // block's memory.
    if (thumbnailOffset != 0 && thumbnailSize != 0 &&
        static_cast<uint64_t>(thumbnailOffset) + thumbnailSize <= block.length) {
        summary_->thumbnailData = block.base + thumbnailOffset;
        summary_->thumbnailSize = static_cast<int>(thumbnailSize);
    }
    return true;
}

void ExifReader::StoreTag(uint16_t tag, int format, const unsigned char* value, size_t byteCount)
{
    ExifSummary& s = *summary_;
    const auto number = [&]() { return ValueAsDouble(value, format); };
    switch (tag) {
    case kTagMake:
        copyText(s.cameraMake, sizeof(s.cameraMake), value, byteCount);
        break;
    case kTagModel:
        copyText(s.cameraModel, sizeof(s.cameraModel), value, byteCount);
        break;
    case kTagDateTimeOriginal:
        copyText(s.dateTimeOriginal, sizeof(s.dateTimeOriginal), value, byteCount);
        break;
    case kTagExifVersion:
        copyText(s.exifVersion, sizeof(s.exifVersion), value, byteCount);
        break;
    case kTagOrientation: {
        const int orientation = static_cast<int>(number());
        if (orientation < 1 || orientation > 8) {
            SetError("Undefined rotation value");
            s.orientation = 0;
        } else {
            s.orientation = orientation;
        }
        break;
    }
    case kTagFlash:
        // Any of the low three bits counts as fired: 0x19 gives 1, 0x18 gives 0.
        s.flashFired = (static_cast<int>(number()) & 7) != 0 ? 1 : 0;
        break;
    case kTagFocalLength:
        s.focalLength = static_cast<float>(number());
        break;
    case kTagExposureTime:
        s.exposureTime = static_cast<float>(number());
        break;
    case kTagShutterSpeed:
        // The value is a base-2 logarithm: 7 means 1/128 second. It only fills a gap, while
        // kTagExposureTime overwrites unconditionally, so the direct value wins in either order.
        if (s.exposureTime == 0) {
            s.exposureTime = static_cast<float>(1.0 / std::exp(number() * std::log(2.0)));
        }
        break;
    case kTagFNumber:
        s.fNumber = static_cast<float>(number());
        break;
    case kTagAperture:
    case kTagMaxAperture:
        // The f-number is 2 to the power of half the value, so 4 gives f/4. The first of the two
        // aperture tags to arrive is kept, and kTagFNumber overrides both.
        if (s.fNumber == 0) {
            s.fNumber = static_cast<float>(std::exp(number() * std::log(2.0) * 0.5));
        }
        break;
    case kTagSubjectDistance:
        s.subjectDistance = static_cast<float>(number());
        break;
    case kTagExposureBias:
        s.exposureBias = static_cast<float>(number());
        break;
    case kTagLightSource:
        s.lightSource = static_cast<int>(number());
        break;
    case kTagMeteringMode:
        s.meteringMode = static_cast<int>(number());
        break;
    case kTagExposureProgram:
        s.exposureProgram = static_cast<int>(number());
        break;
    case kTagIsoSpeed:
        s.isoSpeed = static_cast<int>(number());
        // Small numbers are treated as codes rather than speeds: 2 becomes 400, while 100 stays as
        // it is.
        if (s.isoSpeed < 50) {
            s.isoSpeed *= 200;
        }
        break;
    case kTagCompressedBitsPerPixel:
        s.compressedBitsPerPixel = static_cast<int>(number());
        break;
    case kTagFocalPlaneXResolution:
        s.focalPlaneXResolution = static_cast<float>(number());
        break;
    case kTagFocalPlaneYResolution:
        s.focalPlaneYResolution = static_cast<float>(number());
        break;
    case kTagFocalPlaneUnit:
        unitFactor(static_cast<int>(number()), s.focalPlaneUnit);
        break;
    case kTagXResolution:
        s.xResolution = static_cast<float>(number());
        break;
    case kTagYResolution:
        s.yResolution = static_cast<float>(number());
        break;
    case kTagResolutionUnit:
        unitFactor(static_cast<int>(number()), s.resolutionUnit);
        break;
    case kTagBrightness:
        s.brightness = static_cast<float>(number());
        break;
    case kTagUserComment:
        StoreUserComment(value, byteCount);
        break;
    case kTagPixelXDimension:
    case kTagPixelYDimension:
        // Keeps the larger of width and height across the block, so a 3000 x 4000 picture gives
        // 4000 for the sensor width.
        if (number() > largestDimension_) {
            largestDimension_ = number();
        }
        break;
    default:
        break;
    }
}

// Works on a copy because the block is read-only. copyText may write up to 200 characters,
// terminator included, so the summary's comment must hold that many.
void ExifReader::StoreUserComment(const unsigned char* value, size_t byteCount)
{
    constexpr size_t kMaxCommentCharacters = 199;
    std::vector<char> text(value, value + byteCount);
    // Trailing spaces become NULs, at which copyText stops, so "Hi  " is stored as "Hi". An
    // all-blank value ends the loop at index 0.
    for (size_t i = text.size(); i-- > 0 && text[i] == ' ';) {
        text[i] = '\0';
    }
    size_t first = 0;
    if (text.size() >= 5 && std::memcmp(text.data(), "ASCII", 5) == 0) {
        // The size doubles as "no text found". Bytes 5 to 9 are searched for the first that is
        // neither NUL nor space: "ASCII", three NULs and "Beach" give first = 8. If all are blank,
        // the summary's comment is left as it was.
        first = text.size();
        for (size_t i = 5; i < 10 && i < text.size(); ++i) {
            if (text[i] != '\0' && text[i] != ' ') {
                first = i;
                break;
            }
        }
        if (first == text.size()) {
            return;
        }
    }
    const size_t capacity = kMaxCommentCharacters + 1;
    copyText(summary_->comment, capacity, reinterpret_cast<const unsigned char*>(text.data()) + first,
             text.size() - first);
}
