#include "downloader/engine/download/signature_timestamp.h"

#include "downloader/engine/download/certificate_chain.h"
#include "downloader/engine/download/crypt_message.h"
#include "downloader/engine/download/crypt_resources.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/ts.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace engine {
namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// The unsigned attribute that carries an RFC 3161 token in an Authenticode
// signature, and the token's content type.
constexpr char kRfc3161CounterSignatureOid[] = "1.3.6.1.4.1.311.3.3.1";
constexpr char kTstInfoOid[] = "1.2.840.113549.1.9.16.1.4";
constexpr char kTimeStampingOid[] = szOID_PKIX_KP_TIMESTAMP_SIGNING;
constexpr std::uint8_t kDerOctetString = 0x04;

struct TstInfoFree {
    void operator()(TS_TST_INFO* info) const { TS_TST_INFO_free(info); }
};
struct OctetStringFree {
    void operator()(ASN1_OCTET_STRING* text) const { ASN1_OCTET_STRING_free(text); }
};
using Bytes = std::vector<std::uint8_t>;

SignatureTimestamp fail(TimestampCheck check, const char* reason)
{
    SignatureTimestamp stamp;
    stamp.check = check;
    stamp.reason = reason;
    return stamp;
}

const CRYPT_ATTRIBUTE* findAttribute(const CRYPT_ATTRIBUTES& attributes, const char* oid)
{
    for (DWORD i = 0; i < attributes.cAttr; ++i) {
        if (attributes.rgAttr[i].pszObjId != nullptr && std::strcmp(attributes.rgAttr[i].pszObjId, oid) == 0) {
            return &attributes.rgAttr[i];
        }
    }
    return nullptr;
}

// SHA-1 and the SHA-2 family only, as for the image digest.
const EVP_MD* digestByOid(const char* oid)
{
    switch (oid == nullptr ? NID_undef : OBJ_txt2nid(oid)) {
    case NID_sha1: return EVP_sha1();
    case NID_sha224: return EVP_sha224();
    case NID_sha256: return EVP_sha256();
    case NID_sha384: return EVP_sha384();
    case NID_sha512: return EVP_sha512();
    default: return nullptr;
    }
}

bool digestOf(const EVP_MD* algorithm, const std::uint8_t* data, std::size_t size, Bytes& out)
{
    if (algorithm == nullptr) {
        return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, algorithm, nullptr) != 1) {
        return false;
    }
    out.assign(digest, digest + length);
    return true;
}

// The content of a DER OCTET STRING that makes up all of der; empty when it
// is not one.
Bytes octetStringContent(const std::uint8_t* der, std::size_t size)
{
    const unsigned char* cursor = der;
    std::unique_ptr<ASN1_OCTET_STRING, OctetStringFree> text(
        d2i_ASN1_OCTET_STRING(nullptr, &cursor, static_cast<long>(size)));
    if (!text || cursor != der + size) {
        return {};
    }
    const std::uint8_t* bytes = ASN1_STRING_get0_data(text.get());
    return Bytes(bytes, bytes + ASN1_STRING_length(text.get()));
}

bool toFileTime(const ASN1_GENERALIZEDTIME* time, FILETIME& out)
{
    std::tm parts = {};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return false;
    }
    SYSTEMTIME system = {};
    system.wYear = static_cast<WORD>(parts.tm_year + 1900);
    system.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    system.wDay = static_cast<WORD>(parts.tm_mday);
    system.wHour = static_cast<WORD>(parts.tm_hour);
    system.wMinute = static_cast<WORD>(parts.tm_min);
    system.wSecond = static_cast<WORD>(parts.tm_sec);
    return ::SystemTimeToFileTime(&system, &out) != FALSE;
}

}  // namespace

SignatureTimestamp readSignatureTimestamp(const CMSG_SIGNER_INFO& signer)
{
    const CRYPT_ATTRIBUTE* attribute = findAttribute(signer.UnauthAttrs, kRfc3161CounterSignatureOid);
    if (attribute == nullptr) {
        return fail(TimestampCheck::kNone, "no time stamp");
    }
    if (attribute->cValue != 1) {
        return fail(TimestampCheck::kMalformed, "not one time stamp");
    }
    ScopedCryptMsg token(::CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
    if (!token || !::CryptMsgUpdate(token.get(), attribute->rgValue[0].pbData, attribute->rgValue[0].cbData, TRUE)) {
        return fail(TimestampCheck::kMalformed, "time stamp token unreadable");
    }
    Bytes type;
    Bytes content;
    if (!cryptMessageParam(token.get(), CMSG_INNER_CONTENT_TYPE_PARAM, 0, type) ||
        std::strncmp(reinterpret_cast<const char*>(type.data()), kTstInfoOid, type.size()) != 0 ||
        !cryptMessageParam(token.get(), CMSG_CONTENT_PARAM, 0, content)) {
        return fail(TimestampCheck::kMalformed, "time stamp token holds no time stamp");
    }
    // Some platforms hand the content over still wrapped in its OCTET STRING.
    if (content[0] == kDerOctetString) {
        Bytes inner = octetStringContent(content.data(), content.size());
        if (!inner.empty()) {
            content.swap(inner);
        }
    }

    // The token's own signature, over its content.
    Bytes signerBlock;
    if (!cryptMessageParam(token.get(), CMSG_SIGNER_INFO_PARAM, 0, signerBlock)) {
        return fail(TimestampCheck::kMalformed, "time stamp token has no signer");
    }
    const auto* stamper = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBlock.data());
    const ScopedCertStore tokenStore(::CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, token.get()));
    CERT_INFO wanted = {};
    wanted.Issuer = stamper->Issuer;
    wanted.SerialNumber = stamper->SerialNumber;
    const ScopedCertContext stamperCertificate(
        tokenStore ? ::CertFindCertificateInStore(tokenStore.get(), kEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted,
                                                  nullptr)
                   : nullptr);
    if (!stamperCertificate ||
        !::CryptMsgControl(token.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, stamperCertificate.get()->pCertInfo)) {
        return fail(TimestampCheck::kSignatureInvalid, "time stamp signature does not verify");
    }
    // The signature covers the signed attributes; the content is bound to it
    // only through their message digest, which not every platform compares.
    const CRYPT_ATTRIBUTE* messageDigest = findAttribute(stamper->AuthAttrs, szOID_PKCS_9_MESSAGE_DIGEST);
    Bytes contentDigest;
    if (messageDigest == nullptr || messageDigest->cValue != 1 ||
        !digestOf(digestByOid(stamper->HashAlgorithm.pszObjId), content.data(), content.size(), contentDigest) ||
        octetStringContent(messageDigest->rgValue[0].pbData, messageDigest->rgValue[0].cbData) != contentDigest) {
        return fail(TimestampCheck::kSignatureInvalid, "time stamp content does not match its signature");
    }

    // What is stamped: the hash of the code signature's signature value.
    const unsigned char* cursor = content.data();
    std::unique_ptr<TS_TST_INFO, TstInfoFree> info(
        d2i_TS_TST_INFO(nullptr, &cursor, static_cast<long>(content.size())));
    if (!info) {
        return fail(TimestampCheck::kMalformed, "time stamp unreadable");
    }
    const TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
    const X509_ALGOR* imprintAlgorithm = TS_MSG_IMPRINT_get_algo(const_cast<TS_MSG_IMPRINT*>(imprint));
    const ASN1_OCTET_STRING* imprinted = TS_MSG_IMPRINT_get_msg(const_cast<TS_MSG_IMPRINT*>(imprint));
    const ASN1_OBJECT* imprintOid = nullptr;
    X509_ALGOR_get0(&imprintOid, nullptr, nullptr, imprintAlgorithm);
    char imprintName[80] = {};
    if (imprintOid == nullptr || OBJ_obj2txt(imprintName, sizeof(imprintName), imprintOid, 1) <= 0) {
        return fail(TimestampCheck::kMalformed, "time stamp names no hash");
    }
    Bytes signatureDigest;
    if (!digestOf(digestByOid(imprintName), signer.EncryptedHash.pbData, signer.EncryptedHash.cbData, signatureDigest) ||
        Bytes(ASN1_STRING_get0_data(imprinted), ASN1_STRING_get0_data(imprinted) + ASN1_STRING_length(imprinted)) !=
            signatureDigest) {
        return fail(TimestampCheck::kImprintMismatch, "time stamp is for another signature");
    }

    FILETIME stamped = {};
    if (!toFileTime(TS_TST_INFO_get_time(info.get()), stamped)) {
        return fail(TimestampCheck::kMalformed, "time stamp has no readable time");
    }
    FILETIME now = {};
    ::GetSystemTimeAsFileTime(&now);
    if (::CompareFileTime(&stamped, &now) > 0) {
        return fail(TimestampCheck::kInFuture, "time stamp lies ahead");
    }
    if (!certificateChainTrust(stamperCertificate.get(), tokenStore.get(), kTimeStampingOid, &stamped).trusted()) {
        return fail(TimestampCheck::kUntrustedAuthority, "time stamp authority is not trusted");
    }
    SignatureTimestamp stamp;
    stamp.check = TimestampCheck::kValid;
    stamp.time = stamped;
    return stamp;
}

}  // namespace engine
