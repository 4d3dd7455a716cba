#include "downloader/engine/download/package_signature.h"

#include "downloader/engine/download/authenticode_digest.h"
#include "downloader/engine/download/certificate_chain.h"
#include "downloader/engine/download/crypt_message.h"
#include "downloader/engine/download/crypt_resources.h"
#include "downloader/engine/download/signature_timestamp.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// SPC_INDIRECT_DATA_OBJID: the content type of an Authenticode signature.
constexpr char kSpcIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";

// The outcome with its one line: printed to standard output, where the check
// has always said why, and kept for the log file, which is what anyone reads
// of a program without a console.
struct Verdict {
    SignerCheck check = SignerCheck::kSigned;
    std::string reason;
};

template <typename... Args>
Verdict refuse(SignerCheck check, const char* format, Args... args)
{
    char line[512];
    std::snprintf(line, sizeof(line), format, args...);
    std::fputs(line, stdout);
    Verdict verdict{check, line};
    while (!verdict.reason.empty() && verdict.reason.back() == '\n') {
        verdict.reason.pop_back();
    }
    return verdict;
}

// The signed content must be an image digest, and that digest the file's.
Verdict checkImageDigest(HCRYPTMSG message, const std::wstring& path)
{
    std::vector<std::uint8_t> type;
    if (!engine::cryptMessageParam(message, CMSG_INNER_CONTENT_TYPE_PARAM, 0, type) ||
        std::strncmp(reinterpret_cast<const char*>(type.data()), kSpcIndirectDataOid, type.size()) != 0) {
        return refuse(SignerCheck::kNotImageSignature, "Signed content is not an image digest\n");
    }
    std::vector<std::uint8_t> content;
    engine::SignedImageDigest signedDigest;
    if (!engine::cryptMessageParam(message, CMSG_CONTENT_PARAM, 0, content) || !engine::parseSpcIndirectData(content, signedDigest)) {
        return refuse(SignerCheck::kNotImageSignature, "Signed image digest unreadable\n");
    }
    engine::PeHashLayout layout;
    std::vector<std::uint8_t> fileDigest;
    if (engine::readPeHashLayout(path, layout) != engine::PeLayoutError::kNone ||
        !engine::computeAuthenticodeDigest(path, layout, signedDigest.algorithmOid, fileDigest)) {
        return refuse(SignerCheck::kImageUnreadable, "Image digest cannot be computed\n");
    }
    if (fileDigest != signedDigest.digest) {
        return refuse(SignerCheck::kImageDigestMismatch, "Image digest mismatch\n");
    }
    return {};
}

std::string fileTimeText(const FILETIME& time)
{
    SYSTEMTIME system = {};
    ::FileTimeToSystemTime(&time, &system);
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u UTC", system.wYear, system.wMonth, system.wDay,
                  system.wHour, system.wMinute, system.wSecond);
    return text;
}

// The signer's certificate must lead, for code signing, to a root in the
// machine's trusted root store; the signature's own certificates may supply
// the links between, never the trust. It must be valid now, or have been
// valid when a trusted time stamp says the signature was made: a release
// stays installable after its certificate has run out only when it was
// stamped in time.
Verdict checkChain(PCCERT_CONTEXT signer, HCERTSTORE signatureStore, const CMSG_SIGNER_INFO& signerInfo)
{
    char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
    const engine::ChainTrust now = engine::certificateChainTrust(signer, signatureStore, codeSigning, nullptr);
    if (now.trusted()) {
        return {};
    }
    if (!now.built) {
        return refuse(SignerCheck::kUntrustedChain, "Certificate chain failed with %lx\n",
                      static_cast<unsigned long>(now.lastError));
    }
    if (!now.onlyOutOfDate()) {
        return refuse(SignerCheck::kUntrustedChain,
                      "Signer certificate is not trusted: policy error %lx, trust status %lx\n",
                      static_cast<unsigned long>(now.policyError), static_cast<unsigned long>(now.trustErrors));
    }
    const engine::SignatureTimestamp stamp = engine::readSignatureTimestamp(signerInfo);
    if (stamp.check != engine::TimestampCheck::kValid) {
        return refuse(SignerCheck::kCertificateOutOfDate, "Signer certificate is out of its validity, %s\n",
                      stamp.reason.c_str());
    }
    const engine::ChainTrust then = engine::certificateChainTrust(signer, signatureStore, codeSigning, &stamp.time);
    if (!then.trusted()) {
        return refuse(SignerCheck::kCertificateOutOfDate,
                      "Signer certificate is out of its validity, also at the time stamp %s\n",
                      fileTimeText(stamp.time).c_str());
    }
    return {};
}

std::wstring commonName(PCCERT_CONTEXT certificate)
{
    char oid[] = szOID_COMMON_NAME;
    const DWORD chars = ::CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, oid, nullptr, 0);
    if (chars <= 1) {
        return {};
    }
    std::wstring name(chars, L'\0');
    ::CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, oid, &name[0], chars);
    name.resize(chars - 1);
    return name;
}

Verdict checkPublisher(PCCERT_CONTEXT signer)
{
    const std::wstring name = commonName(signer);
    if (name != kPackagePublisherName) {
        return refuse(SignerCheck::kNotPublisher, "Signer is not the publisher: %s\n",
                      utility::ustring::wideToMultiByte(name.c_str(), static_cast<int>(name.size()), CP_UTF8).c_str());
    }
    return {};
}

Verdict inspect(const std::wstring& path)
{
    DWORD encoding = 0;
    DWORD contentType = 0;
    DWORD formatType = 0;
    engine::ScopedCertStore store;
    engine::ScopedCryptMsg message;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType, store.put(),
                            message.put(), nullptr)) {
        return refuse(SignerCheck::kNoEmbeddedSignature, "CryptQueryObject failed with %lx\n", ::GetLastError());
    }
    DWORD size = 0;
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) {
        return refuse(SignerCheck::kNoSignerInfo, "CryptMsgGetParam failed with %lx\n", ::GetLastError());
    }
    engine::ScopedLocalMemory block(::LocalAlloc(LPTR, size));
    if (!block) {
        return refuse(SignerCheck::kNoSignerInfo, "Unable to allocate memory for Signer Info.\n");
    }
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, block.get(), &size)) {
        return refuse(SignerCheck::kNoSignerInfo, "CryptMsgGetParam failed with %lx\n", ::GetLastError());
    }
    const auto* signer = static_cast<const CMSG_SIGNER_INFO*>(block.get());
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    const engine::ScopedCertContext certificate(::CertFindCertificateInStore(
        store.get(), engine::kCertificateEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    if (!certificate) {
        return refuse(SignerCheck::kSignerCertificateMissing, "CertFindCertificateInStore failed with %lx\n",
                      ::GetLastError());
    }
    std::printf("Signer Certificate:\n\n");
    // A certificate that is merely present proves nothing about the file:
    // the signature over the signed data, and the digest of the image that
    // data names, must both hold; and only then does it matter who signed.
    if (!::CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, certificate.get()->pCertInfo)) {
        return refuse(SignerCheck::kSignatureInvalid, "CryptMsgControl failed with %lx\n", ::GetLastError());
    }
    Verdict verdict = checkImageDigest(message.get(), path);
    if (verdict.check == SignerCheck::kSigned) {
        verdict = checkChain(certificate.get(), store.get(), *signer);
    }
    if (verdict.check == SignerCheck::kSigned) {
        verdict = checkPublisher(certificate.get());
    }
    return verdict;
}

}  // namespace

SignerCheck checkEmbeddedSigner(const std::wstring& path)
{
    const Verdict verdict = inspect(path);
    if (verdict.check != SignerCheck::kSigned) {
        WRITE_LOG(L"package signature refused: %s (%s)", utility::ustring::utf8ToWide(verdict.reason).c_str(),
                  path.c_str());
    }
    return verdict.check;
}

bool verifyEmbeddedSigner(const std::wstring& path)
{
    return checkEmbeddedSigner(path) == SignerCheck::kSigned;
}
