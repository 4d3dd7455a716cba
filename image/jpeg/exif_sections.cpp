// The marker-section scan of the EXIF reader: every section up to the scan
// data is read into memory (at most kMaxSections of them) and handed to the
// part of the reader that understands it.
#include <cstring>
#include <new>

#include "image/jpeg/exif_reader.h"
#include "image/stream/pix_file.h"
#include "image/stream/pix_stream_reader.h"

namespace {

// These are the second bytes of JPEG markers, the ones that follow 0xFF, because the scan skips
// the 0xFF bytes before it compares.
constexpr int kMarkerSos = 0xDA;
constexpr int kMarkerEoi = 0xD9;
constexpr int kMarkerCom = 0xFE;
constexpr int kMarkerApp0 = 0xE0;
constexpr int kMarkerApp1 = 0xE1;
// The whole compressed image when it is kept.
constexpr int kImageSection = 0x123;
// The marker code must arrive by the seventh byte read: six 0xFF bytes and then the code pass,
// while a seventh 0xFF ends the scan with an error.
constexpr int kMaxPaddingReads = 7;

// The start-of-frame markers share the range 0xC0 to 0xCF with three that carry no frame header:
// 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC (arithmetic coding conditioning). Taking one of
// those for a frame would put table bytes into the summary as width and height.
bool isFrameMarker(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

// A caller's summary is only borrowed and must outlive the reader. With null the reader allocates
// one of its own, so the other methods can write through summary_ without testing it.
ExifReader::ExifReader(ExifSummary* summary) : summary_(summary)
{
    if (summary_ == nullptr) {
        ownSummary_.reset(new ExifSummary{});
        summary_ = ownSummary_.get();
    }
}

void ExifReader::SetError(const char* text)
{
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(error_, text, sizeof(error_) - 1);
    error_[sizeof(error_) - 1] = '\0';
}

bool ExifReader::ReadSections(PixFile& stream, int mode)
{
    PixStreamReader reader(stream);
    if (reader.ReadU8() != 0xFF || reader.ReadU8() != 0xD8) {
        return false;
    }
    while (sections_.size() < kMaxSections) {
        int marker = 0xFF;
        for (int reads = 0; marker == 0xFF; ++reads) {
            if (reads == kMaxPaddingReads) {
                SetError("too many padding bytes");
                return false;
            }
            marker = reader.ReadU8();
        }
        const uint32_t length = static_cast<uint32_t>(reader.ReadU8()) << 8 | reader.ReadU8();
        if (reader.Failed()) {
            SetError("Premature end of file?");
            return false;
        }
        if (length < 2) {
            SetError("invalid marker");
            return false;
        }
        // Checked before the allocation, so a stated length that runs past the end of the file
        // costs no memory. The length counts its own two bytes, which are already read, hence the
        // 2 taken off.
        if (!reader.Fits(length - 2)) {
            SetError("Premature end of file?");
            return false;
        }
        Section section{std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[length]), marker, length};
        if (!section.data) {
            SetError("Could not allocate memory");
            return false;
        }
        // The length bytes are put back in front of the body, so offsets in the Take methods count
        // from the length field and the body starts at offset 2.
        section.data[0] = static_cast<unsigned char>(length >> 8);
        section.data[1] = static_cast<unsigned char>(length);
        if (!reader.ReadBytes(section.data.get() + 2, length - 2)) {
            SetError("Premature end of file?");
            return false;
        }
        const unsigned char* data = section.data.get();

        if (marker == kMarkerSos) {
            sections_.push_back(std::move(section));
            // The entropy-coded data after this header has no length field, so the section loop
            // cannot go on. Success is reported here, after the rest is read in one piece if the
            // mode asks for it.
            return (mode & kKeepImage) == 0 || ReadRestOfImage(stream);
        }
        if (marker == kMarkerEoi) {
            SetError("No image in jpeg!");
            return false;
        }
        bool keep = true;
        if (marker == kMarkerCom) {
            // The first comment wins; later ones are dropped, as is the section itself once its
            // text is in the summary.
            if ((mode & kReadExif) != 0 && !commentTaken_) {
                TakeComment(data, length);
                commentTaken_ = true;
            }
            keep = false;
        } else if (marker == kMarkerApp0) {
            keep = false;
        } else if (marker == kMarkerApp1) {
            // The length test comes first so that memcmp stays inside the body. APP1 also carries
            // other data, such as XMP, which is dropped here.
            if ((mode & kReadExif) != 0 && length - 2 >= 4 && std::memcmp(data + 2, "Exif", 4) == 0) {
                summary_->hasExif = ParseExifBlock(data + 2, length - 2) ? 1 : 0;
            } else {
                keep = false;
            }
        } else if (isFrameMarker(marker)) {
            TakeFrameHeader(data, length, marker);
        }
        if (keep) {
            sections_.push_back(std::move(section));
        }
    }
    SetError("Too many sections in jpg file");
    return false;
}

bool ExifReader::ReadRestOfImage(PixFile& stream)
{
    const int32_t position = stream.Position();
    const int32_t total = stream.TotalSize();
    const size_t size = position >= 0 && total > position ? static_cast<size_t>(total - position) : 0;
    // The extra byte keeps the allocation non-empty when nothing follows the scan header; the
    // recorded size leaves it out.
    Section image{std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size + 1]), kImageSection, size};
    if (!image.data) {
        SetError("could not allocate data for entire image");
        return false;
    }
    if (size != 0 && stream.ReadBlock(image.data.get(), 1, size) != size) {
        SetError("could not read the rest of the image");
        return false;
    }
    sections_.push_back(std::move(image));
    return true;
}

void ExifReader::TakeComment(const unsigned char* section, size_t length)
{
    // At most 253 bytes of text are looked at, since the limit of 255 includes the two length
    // bytes. The loop also stops one short of the summary's buffer to leave room for the
    // terminator.
    const size_t used = length < 255 ? length : 255;
    char* out = summary_->comment;
    size_t n = 0;
    for (size_t i = 2; i < used && n + 1 < sizeof(summary_->comment); ++i) {
        const unsigned char c = section[i];
        // Drops the carriage return of a CR LF pair, so "a\r\nb" is stored as "a\nb"; a lone one
        // becomes '?'.
        if (c == '\r' && i + 1 < used && section[i + 1] == '\n') {
            continue;
        }
        const bool printable = c >= 0x20 && c < 0x7F;
        out[n++] = (printable || c == '\n' || c == '\t') ? static_cast<char>(c) : '?';
    }
    out[n] = '\0';
}

void ExifReader::TakeFrameHeader(const unsigned char* section, size_t length, int marker)
{
    if (length < 8) {
        return;
    }
    // Offset 2 holds the sample precision, so height starts at 3, width at 5 and the component
    // count is at 7. Bytes 0x01 0xE0 give 1 << 8 | 0xE0 = 480.
    summary_->frameHeight = section[3] << 8 | section[4];
    summary_->frameWidth = section[5] << 8 | section[6];
    summary_->isColour = section[7] == 3 ? 1 : 0;
    summary_->codingProcess = marker;
}
