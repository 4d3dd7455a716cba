#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Authenticode digest of a PE file: what a code signature embedded in the
// file actually vouches for. A signature whose signer certificate is present
// says nothing about the bytes beside it until this digest is compared with
// the one inside the signature.
namespace engine {

// Where the parts that the digest leaves out lie in one PE file.
struct PeHashLayout {
    std::uint32_t checksumOffset = 0;           // the optional header's CheckSum (4 bytes)
    std::uint32_t securityDirectoryOffset = 0;  // data directory entry 4 (8 bytes)
    std::uint32_t certificateTableOffset = 0;   // 0 when the file carries none
    std::uint32_t certificateTableSize = 0;
    std::uint32_t fileSize = 0;
};

enum class PeLayoutError {
    kNone,
    kCannotOpen,
    kNotPe,              // no "MZ", no "PE\0\0", or a header cut short
    kUnknownOptionalHeader,
    kNoSecurityDirectory,
    kCertificateTableOutside,  // offset or size beyond the file, or inside the headers
};

// Headers further into the file than this are not a PE image we accept.
constexpr std::uint32_t kPeHeaderWindowBytes = 65536;

// Reads the headers through a bounded reader; every offset is checked
// against the file's size. Files of 4 GiB or more are refused as kNotPe.
PeLayoutError readPeHashLayout(const std::wstring& path, PeHashLayout& layout);
// The same over the file's first bytes (at most kPeHeaderWindowBytes are
// looked at) and its whole size.
PeLayoutError readPeHashLayout(const std::vector<std::uint8_t>& head, std::uint32_t fileSize, PeHashLayout& layout);

// The digest algorithm and value that a signature's SpcIndirectDataContent
// names.
struct SignedImageDigest {
    std::vector<std::uint8_t> algorithmOid;  // DER contents of the OBJECT IDENTIFIER
    std::vector<std::uint8_t> digest;
};

// Reads the SpcIndirectDataContent (the DER SEQUENCE, or the same wrapped in
// an OCTET STRING) with a bounded DER reader. False for anything malformed.
bool parseSpcIndirectData(const std::vector<std::uint8_t>& der, SignedImageDigest& out);

// Hashes the file as Authenticode does, with the algorithm whose OID is
// given: every byte except the checksum, the security directory entry and
// the certificate table. Only SHA-1 and the SHA-2 family are accepted.
bool computeAuthenticodeDigest(const std::wstring& path, const PeHashLayout& layout,
                               const std::vector<std::uint8_t>& algorithmOid, std::vector<std::uint8_t>& digest);

}  // namespace engine
