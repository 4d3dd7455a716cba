/*
 * Works out which bytes of a PE file its signature covers, hashes them, and reads the digest that
 * the signature itself states. readPeHashLayout turns the headers into a PeHashLayout;
 * computeAuthenticodeDigest needs that layout and an algorithm OID such as the one
 * parseSpcIndirectData extracts. Comparing the computed digest with the signed one is left to the
 * caller. Header reads go through LeWindow, whose failure flag stays set, so several fields can be
 * read in a row before failed() is asked once.
 */
#include "downloader/engine/download/authenticode_digest.h"

#include "downloader/engine/download/der_reader.h"
#include "downloader/engine/download/digest_algorithm.h"
#include "utility/files/file_handle.h"

#include <algorithm>

namespace engine {
namespace {

constexpr std::uint16_t kOptionalHeaderPe32 = 0x10b;
constexpr std::uint16_t kOptionalHeaderPe32Plus = 0x20b;
constexpr std::uint32_t kSecurityDirectoryIndex = 4;
constexpr std::uint32_t kDataDirectoryEntryBytes = 8;
constexpr std::uint32_t kFileHeaderBytes = 20;
constexpr std::uint32_t kHashChunkBytes = 1 << 20;

// Little-endian values at absolute offsets of a byte window; a read past the
// window latches failure and yields zero.
class LeWindow {
public:
    // Keeps a reference, so the vector must outlive the reader.
    explicit LeWindow(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    std::uint32_t u16(std::uint64_t at) { return static_cast<std::uint32_t>(value(at, 2)); }
    std::uint32_t u32(std::uint64_t at) { return static_cast<std::uint32_t>(value(at, 4)); }
    bool failed() const { return failed_; }

private:
    std::uint64_t value(std::uint64_t at, unsigned width)
    {
        // The position is compared with the size first so that the subtraction cannot wrap. In a
        // window of 10 bytes a 4-byte read at 6 passes and one at 7 fails.
        if (at > bytes_.size() || bytes_.size() - at < width) {
            failed_ = true;
            return 0;
        }
        std::uint64_t result = 0;
        for (unsigned i = 0; i < width; ++i) {
            result |= static_cast<std::uint64_t>(bytes_[at + i]) << (8 * i);
        }
        return result;
    }

    const std::vector<std::uint8_t>& bytes_;
    bool failed_ = false;
};

// Feeds the bytes from `from` up to, but not including, `to` into the running digest, at most one
// buffer at a time: 2.5 MiB through a 1 MiB buffer takes reads of 1, 1 and 0.5 MiB. The buffer
// must not be empty, or `left` would never shrink.
bool hashRange(utility::ufile::FileHandle& file, utility::ShaDigest& digest, std::uint32_t from, std::uint32_t to,
               std::vector<std::uint8_t>& buffer)
{
    // An empty range is a success, as when the certificate table ends exactly at the end of the
    // file.
    if (to <= from) {
        return true;
    }
    LARGE_INTEGER position;
    position.QuadPart = from;
    if (!::SetFilePointerEx(file.nativeHandle(), position, nullptr, FILE_BEGIN)) {
        return false;
    }
    std::uint32_t left = to - from;
    while (left > 0) {
        const std::uint32_t want = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(buffer.size()));
        const std::uint32_t got = file.read(buffer.data(), want);
        if (got != want) {
            return false;
        }
        digest.append(buffer.data(), got);
        left -= got;
    }
    return true;
}

}  // namespace

PeLayoutError readPeHashLayout(const std::vector<std::uint8_t>& head, std::uint32_t fileSize, PeHashLayout& layout)
{
    std::vector<std::uint8_t> window(head.begin(),
                                     head.begin() + std::min<std::size_t>(head.size(), kPeHeaderWindowBytes));
    LeWindow reader(window);
    if (window.size() < 2 || window[0] != 'M' || window[1] != 'Z') {
        return PeLayoutError::kNotPe;
    }
    const std::uint64_t peOffset = reader.u32(0x3c);
    // In a file too short to hold the field at 0x3c the offset reads as 0, where "MZ" stands, so
    // this test refuses it as well.
    if (reader.u32(peOffset) != 0x00004550 || reader.failed()) {  // "PE\0\0"
        return PeLayoutError::kNotPe;
    }
    const std::uint64_t fileHeader = peOffset + 4;
    const std::uint32_t optionalSize = reader.u16(fileHeader + 16);
    const std::uint64_t optional = fileHeader + kFileHeaderBytes;
    const std::uint32_t magic = reader.u16(optional);
    if (reader.failed()) {
        return PeLayoutError::kNotPe;
    }
    std::uint32_t countField = 0;
    std::uint32_t directories = 0;
    // The address fields of PE32+ are wider, which puts its directory count and directories 16
    // bytes further on than in PE32.
    if (magic == kOptionalHeaderPe32) {
        countField = 92;
        directories = 96;
    } else if (magic == kOptionalHeaderPe32Plus) {
        countField = 108;
        directories = 112;
    } else {
        return PeLayoutError::kUnknownOptionalHeader;
    }
    const std::uint32_t directoryCount = reader.u32(optional + countField);
    // With the PE signature at 128 the optional header starts at 152, so this entry lies at 152 +
    // 96 + 4 * 8 = 280 in a PE32 file and at 296 in a PE32+ file.
    const std::uint64_t securityEntry = optional + directories + kSecurityDirectoryIndex * kDataDirectoryEntryBytes;
    if (reader.failed()) {
        return PeLayoutError::kNotPe;
    }
    // Entry 4 exists only when at least five directories are declared and the optional header is
    // long enough to hold it: 136 bytes for PE32, 152 for PE32+.
    if (directoryCount <= kSecurityDirectoryIndex ||
        securityEntry + kDataDirectoryEntryBytes > optional + optionalSize) {
        return PeLayoutError::kNoSecurityDirectory;
    }
    const std::uint32_t tableOffset = reader.u32(securityEntry);
    const std::uint32_t tableSize = reader.u32(securityEntry + 4);
    const std::uint64_t headersEnd = securityEntry + kDataDirectoryEntryBytes;
    // Keeping the end of the entry within a 32-bit file size also means that the casts below lose
    // nothing.
    if (reader.failed() || headersEnd > fileSize) {
        return PeLayoutError::kNotPe;
    }
    // Errors returned before this point leave the caller's layout untouched.
    layout = PeHashLayout{};
    layout.checksumOffset = static_cast<std::uint32_t>(optional + 64);
    layout.securityDirectoryOffset = static_cast<std::uint32_t>(securityEntry);
    layout.fileSize = fileSize;
    if (tableOffset == 0 && tableSize == 0) {
        return PeLayoutError::kNone;
    }
    // The size is compared with what is left after the offset, because a sum of the two could
    // wrap. For a file of 1000 bytes, offset 900 with size 200 is refused, as 100 < 200.
    // computeAuthenticodeDigest relies on this when it adds the two.
    if (tableOffset < headersEnd || tableOffset > fileSize || fileSize - tableOffset < tableSize) {
        return PeLayoutError::kCertificateTableOutside;
    }
    layout.certificateTableOffset = tableOffset;
    layout.certificateTableSize = tableSize;
    return PeLayoutError::kNone;
}

PeLayoutError readPeHashLayout(const std::wstring& path, PeHashLayout& layout)
{
    utility::ufile::FileHandle file;
    if (!file.openRead(path)) {
        return PeLayoutError::kCannotOpen;
    }
    // Only the header window is read, not the whole file. An empty file skips the read and is then
    // refused as kNotPe.
    std::vector<std::uint8_t> head(std::min<std::uint32_t>(file.size(), kPeHeaderWindowBytes));
    if (!head.empty() && file.read(head.data(), static_cast<std::uint32_t>(head.size())) != head.size()) {
        return PeLayoutError::kCannotOpen;
    }
    return readPeHashLayout(head, file.size(), layout);
}

// Walks the nested elements with readers that are views into der; the bytes are copied to out only
// once the whole walk has succeeded, so a failure leaves out unchanged.
bool parseSpcIndirectData(const std::vector<std::uint8_t>& der, SignedImageDigest& out)
{
    DerReader whole(der.data(), der.size());
    DerReader content;
    // CryptMsgGetParam hands some content back still in its OCTET STRING.
    if (whole.peek(kDerOctetString)) {
        DerReader wrapped;
        if (!whole.take(kDerOctetString, wrapped) || whole.size() != 0) {
            return false;
        }
        whole = wrapped;
    }
    DerReader typeAndValue;
    DerReader digestInfo;
    DerReader algorithm;
    DerReader oid;
    DerReader digest;
    // Each take moves its reader past one element, so the calls must keep the order of the
    // structure: type and value, then the digest info with its algorithm and digest. Bytes after
    // the outer SEQUENCE are refused; algorithm parameters after the OID are not looked at.
    if (!whole.take(kDerSequence, content) || whole.size() != 0 || !content.take(kDerSequence, typeAndValue) ||
        !content.take(kDerSequence, digestInfo) || !digestInfo.take(kDerSequence, algorithm) ||
        !algorithm.take(kDerObjectId, oid) || !digestInfo.take(kDerOctetString, digest) || oid.size() == 0 ||
        digest.size() == 0) {
        return false;
    }
    out.algorithmOid = oid.bytes();
    out.digest = digest.bytes();
    return true;
}

bool computeAuthenticodeDigest(const std::wstring& path, const PeHashLayout& layout,
                               const std::vector<std::uint8_t>& algorithmOid, std::vector<std::uint8_t>& digest)
{
    const std::optional<utility::ShaAlgorithm> algorithm = shaAlgorithmForOid(algorithmOid);
    if (!algorithm) {
        return false;
    }
    utility::ufile::FileHandle file;
    // The size is taken again: a file that changed since its layout was read
    // is not hashed by stale offsets.
    if (!file.openRead(path) || file.size() != layout.fileSize) {
        return false;
    }
    utility::ShaDigest hash(*algorithm);
    // At least one byte even for a layout with file size 0, because hashRange needs a buffer that
    // is not empty.
    std::vector<std::uint8_t> buffer(std::min<std::uint32_t>(kHashChunkBytes, std::max<std::uint32_t>(layout.fileSize, 1)));
    const std::uint32_t tableEnd = layout.certificateTableOffset + layout.certificateTableSize;
    const std::uint32_t bodyEnd = layout.certificateTableOffset != 0 ? layout.certificateTableOffset : layout.fileSize;
    // The digest depends on order, so the ranges run from front to back around the three gaps. For
    // the PE32 example above they are 0 to 216, 220 to 280, and 288 to the table or the end of the
    // file. Without a table the last range must be skipped: tableEnd would be 0 and the whole file
    // would be hashed again.
    if (!hashRange(file, hash, 0, layout.checksumOffset, buffer) ||
        !hashRange(file, hash, layout.checksumOffset + 4, layout.securityDirectoryOffset, buffer) ||
        !hashRange(file, hash, layout.securityDirectoryOffset + kDataDirectoryEntryBytes, bodyEnd, buffer) ||
        (layout.certificateTableOffset != 0 && !hashRange(file, hash, tableEnd, layout.fileSize, buffer))) {
        return false;
    }
    digest = hash.finish();
    return true;
}

}  // namespace engine
