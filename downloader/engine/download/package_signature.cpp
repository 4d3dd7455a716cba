#include "downloader/engine/download/package_signature.h"

#include "downloader/engine/download/authenticode_digest.h"
#include "downloader/engine/download/crypt_resources.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// SPC_INDIRECT_DATA_OBJID: the content type of an Authenticode signature.
constexpr char kSpcIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";

bool messageParam(HCRYPTMSG message, DWORD param, std::vector<std::uint8_t>& out)
{
    DWORD size = 0;
    if (!::CryptMsgGetParam(message, param, 0, nullptr, &size) || size == 0) {
        return false;
    }
    out.assign(size, 0);
    if (!::CryptMsgGetParam(message, param, 0, out.data(), &size)) {
        return false;
    }
    out.resize(size);
    return true;
}

// The signed content must be an image digest, and that digest the file's.
SignerCheck checkImageDigest(HCRYPTMSG message, const std::wstring& path)
{
    std::vector<std::uint8_t> type;
    if (!messageParam(message, CMSG_INNER_CONTENT_TYPE_PARAM, type) ||
        std::strncmp(reinterpret_cast<const char*>(type.data()), kSpcIndirectDataOid, type.size()) != 0) {
        std::printf("Signed content is not an image digest\n");
        return SignerCheck::kNotImageSignature;
    }
    std::vector<std::uint8_t> content;
    engine::SignedImageDigest signedDigest;
    if (!messageParam(message, CMSG_CONTENT_PARAM, content) || !engine::parseSpcIndirectData(content, signedDigest)) {
        std::printf("Signed image digest unreadable\n");
        return SignerCheck::kNotImageSignature;
    }
    engine::PeHashLayout layout;
    std::vector<std::uint8_t> fileDigest;
    if (engine::readPeHashLayout(path, layout) != engine::PeLayoutError::kNone ||
        !engine::computeAuthenticodeDigest(path, layout, signedDigest.algorithmOid, fileDigest)) {
        std::printf("Image digest cannot be computed\n");
        return SignerCheck::kImageUnreadable;
    }
    if (fileDigest != signedDigest.digest) {
        std::printf("Image digest mismatch\n");
        return SignerCheck::kImageDigestMismatch;
    }
    return SignerCheck::kSigned;
}

}  // namespace

SignerCheck checkEmbeddedSigner(const std::wstring& path)
{
    DWORD encoding = 0;
    DWORD contentType = 0;
    DWORD formatType = 0;
    engine::ScopedCertStore store;
    engine::ScopedCryptMsg message;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType, store.put(),
                            message.put(), nullptr)) {
        std::printf("CryptQueryObject failed with %lx\n", ::GetLastError());
        return SignerCheck::kNoEmbeddedSignature;
    }
    DWORD size = 0;
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) {
        std::printf("CryptMsgGetParam failed with %lx\n", ::GetLastError());
        return SignerCheck::kNoSignerInfo;
    }
    engine::ScopedLocalMemory block(::LocalAlloc(LPTR, size));
    if (!block) {
        std::printf("Unable to allocate memory for Signer Info.\n");
        return SignerCheck::kNoSignerInfo;
    }
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, block.get(), &size)) {
        std::printf("CryptMsgGetParam failed with %lx\n", ::GetLastError());
        return SignerCheck::kNoSignerInfo;
    }
    const auto* signer = static_cast<const CMSG_SIGNER_INFO*>(block.get());
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    const engine::ScopedCertContext certificate(::CertFindCertificateInStore(
        store.get(), kEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    if (!certificate) {
        std::printf("CertFindCertificateInStore failed with %lx\n", ::GetLastError());
        return SignerCheck::kSignerCertificateMissing;
    }
    std::printf("Signer Certificate:\n\n");
    // A certificate that is merely present proves nothing about the file:
    // the signature over the signed data, and the digest of the image that
    // data names, must both hold.
    if (!::CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, certificate.get()->pCertInfo)) {
        std::printf("CryptMsgControl failed with %lx\n", ::GetLastError());
        return SignerCheck::kSignatureInvalid;
    }
    return checkImageDigest(message.get(), path);
}

bool verifyEmbeddedSigner(const std::wstring& path)
{
    return checkEmbeddedSigner(path) == SignerCheck::kSigned;
}
