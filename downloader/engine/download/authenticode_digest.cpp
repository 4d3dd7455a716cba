#include "downloader/engine/download/authenticode_digest.h"

#include "utility/files/file_handle.h"

#include <openssl/evp.h>
#include <openssl/objects.h>

#include <algorithm>
#include <memory>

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
    explicit LeWindow(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    std::uint32_t u16(std::uint64_t at) { return static_cast<std::uint32_t>(value(at, 2)); }
    std::uint32_t u32(std::uint64_t at) { return static_cast<std::uint32_t>(value(at, 4)); }
    bool failed() const { return failed_; }

private:
    std::uint64_t value(std::uint64_t at, unsigned width)
    {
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

// One DER element's contents at a time; never reads past its input.
class DerReader {
public:
    DerReader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}

    // Takes the next element when it has the tag; its contents go to inner.
    bool take(std::uint8_t tag, DerReader& inner)
    {
        if (left_ < 2 || data_[0] != tag) {
            return false;
        }
        std::size_t length = data_[1];
        std::size_t header = 2;
        if (length & 0x80) {
            const std::size_t count = length & 0x7f;
            // Indefinite lengths are BER, not DER; four bytes cover any
            // signature a file under 4 GiB can hold.
            if (count == 0 || count > 4 || left_ < 2 + count) {
                return false;
            }
            length = 0;
            for (std::size_t i = 0; i < count; ++i) {
                length = (length << 8) | data_[2 + i];
            }
            header += count;
        }
        if (left_ - header < length) {
            return false;
        }
        inner = DerReader(data_ + header, length);
        data_ += header + length;
        left_ -= header + length;
        return true;
    }

    bool peek(std::uint8_t tag) const { return left_ > 0 && data_[0] == tag; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return left_; }
    std::vector<std::uint8_t> bytes() const { return {data_, data_ + left_}; }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};

constexpr std::uint8_t kDerSequence = 0x30;
constexpr std::uint8_t kDerOctetString = 0x04;
constexpr std::uint8_t kDerObjectId = 0x06;

struct EvpMdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct AsnObjectFree {
    void operator()(ASN1_OBJECT* object) const { ASN1_OBJECT_free(object); }
};

// SHA-1 and SHA-2 only: an MD5 image digest is forgeable, so a signature
// built on one vouches for nothing.
const EVP_MD* digestForOid(const std::vector<std::uint8_t>& oid)
{
    std::vector<std::uint8_t> der;
    if (oid.empty() || oid.size() > 127) {
        return nullptr;
    }
    der.push_back(kDerObjectId);
    der.push_back(static_cast<std::uint8_t>(oid.size()));
    der.insert(der.end(), oid.begin(), oid.end());
    const unsigned char* cursor = der.data();
    std::unique_ptr<ASN1_OBJECT, AsnObjectFree> object(
        d2i_ASN1_OBJECT(nullptr, &cursor, static_cast<long>(der.size())));
    if (!object) {
        return nullptr;
    }
    switch (OBJ_obj2nid(object.get())) {
    case NID_sha1:
        return EVP_sha1();
    case NID_sha224:
        return EVP_sha224();
    case NID_sha256:
        return EVP_sha256();
    case NID_sha384:
        return EVP_sha384();
    case NID_sha512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

bool hashRange(utility::ufile::FileHandle& file, EVP_MD_CTX* context, std::uint32_t from, std::uint32_t to,
               std::vector<std::uint8_t>& buffer)
{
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
        if (got != want || EVP_DigestUpdate(context, buffer.data(), got) != 1) {
            return false;
        }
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
    const std::uint64_t securityEntry = optional + directories + kSecurityDirectoryIndex * kDataDirectoryEntryBytes;
    if (reader.failed()) {
        return PeLayoutError::kNotPe;
    }
    if (directoryCount <= kSecurityDirectoryIndex ||
        securityEntry + kDataDirectoryEntryBytes > optional + optionalSize) {
        return PeLayoutError::kNoSecurityDirectory;
    }
    const std::uint32_t tableOffset = reader.u32(securityEntry);
    const std::uint32_t tableSize = reader.u32(securityEntry + 4);
    const std::uint64_t headersEnd = securityEntry + kDataDirectoryEntryBytes;
    if (reader.failed() || headersEnd > fileSize) {
        return PeLayoutError::kNotPe;
    }
    layout = PeHashLayout{};
    layout.checksumOffset = static_cast<std::uint32_t>(optional + 64);
    layout.securityDirectoryOffset = static_cast<std::uint32_t>(securityEntry);
    layout.fileSize = fileSize;
    if (tableOffset == 0 && tableSize == 0) {
        return PeLayoutError::kNone;
    }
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
    std::vector<std::uint8_t> head(std::min<std::uint32_t>(file.size(), kPeHeaderWindowBytes));
    if (!head.empty() && file.read(head.data(), static_cast<std::uint32_t>(head.size())) != head.size()) {
        return PeLayoutError::kCannotOpen;
    }
    return readPeHashLayout(head, file.size(), layout);
}

bool parseSpcIndirectData(const std::vector<std::uint8_t>& der, SignedImageDigest& out)
{
    DerReader whole(der.data(), der.size());
    DerReader content(nullptr, 0);
    // CryptMsgGetParam hands some content back still in its OCTET STRING.
    if (whole.peek(kDerOctetString)) {
        DerReader wrapped(nullptr, 0);
        if (!whole.take(kDerOctetString, wrapped) || whole.size() != 0) {
            return false;
        }
        whole = wrapped;
    }
    DerReader typeAndValue(nullptr, 0);
    DerReader digestInfo(nullptr, 0);
    DerReader algorithm(nullptr, 0);
    DerReader oid(nullptr, 0);
    DerReader digest(nullptr, 0);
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
    const EVP_MD* md = digestForOid(algorithmOid);
    if (md == nullptr) {
        return false;
    }
    utility::ufile::FileHandle file;
    // The size is taken again: a file that changed since its layout was read
    // is not hashed by stale offsets.
    if (!file.openRead(path) || file.size() != layout.fileSize) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, EvpMdContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) {
        return false;
    }
    std::vector<std::uint8_t> buffer(std::min<std::uint32_t>(kHashChunkBytes, std::max<std::uint32_t>(layout.fileSize, 1)));
    const std::uint32_t tableEnd = layout.certificateTableOffset + layout.certificateTableSize;
    const std::uint32_t bodyEnd = layout.certificateTableOffset != 0 ? layout.certificateTableOffset : layout.fileSize;
    if (!hashRange(file, context.get(), 0, layout.checksumOffset, buffer) ||
        !hashRange(file, context.get(), layout.checksumOffset + 4, layout.securityDirectoryOffset, buffer) ||
        !hashRange(file, context.get(), layout.securityDirectoryOffset + kDataDirectoryEntryBytes, bodyEnd, buffer) ||
        (layout.certificateTableOffset != 0 && !hashRange(file, context.get(), tableEnd, layout.fileSize, buffer))) {
        return false;
    }
    unsigned int size = 0;
    digest.assign(EVP_MAX_MD_SIZE, 0);
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) {
        return false;
    }
    digest.resize(size);
    return true;
}

}  // namespace engine
