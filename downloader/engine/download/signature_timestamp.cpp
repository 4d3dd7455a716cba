/*
 * Decides whether a code signature carries a believable RFC 3161 time stamp. The token is taken
 * from the signer's unsigned attributes, decoded, and its signature verified with a certificate
 * from the token itself. The content is then tied to that signature by digest, and only after that
 * are its fields parsed and its imprint compared with the code signature's value. The stamped time
 * comes last, because the authority's chain is judged at that moment. The first check that fails
 * ends the work with its category and a text for the log.
 */
#include "downloader/engine/download/signature_timestamp.h"

#include "downloader/engine/download/certificate_chain.h"
#include "downloader/engine/download/crypt_message.h"
#include "downloader/engine/download/crypt_resources.h"
#include "downloader/engine/download/der_reader.h"
#include "downloader/engine/download/digest_algorithm.h"
#include "downloader/engine/download/time_stamp_info.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// The unsigned attribute that carries an RFC 3161 token in an Authenticode
// signature, and the token's content type.
constexpr char kRfc3161CounterSignatureOid[] = "1.3.6.1.4.1.311.3.3.1";
constexpr char kTstInfoOid[] = "1.2.840.113549.1.9.16.1.4";
constexpr char kTimeStampingOid[] = szOID_PKIX_KP_TIMESTAMP_SIGNING;
using Bytes = std::vector<std::uint8_t>;

// Leaves the time at zero, so a caller may use it only with kValid.
SignatureTimestamp fail(TimestampCheck check, const char* reason)
{
    SignatureTimestamp stamp;
    stamp.check = check;
    stamp.reason = reason;
    return stamp;
}

// Returns the first match as a pointer into the caller's attributes, valid only as long as they
// are.
const CRYPT_ATTRIBUTE* findAttribute(const CRYPT_ATTRIBUTES& attributes, const char* oid)
{
    for (DWORD i = 0; i < attributes.cAttr; ++i) {
        if (attributes.rgAttr[i].pszObjId != nullptr && std::strcmp(attributes.rgAttr[i].pszObjId, oid) == 0) {
            return &attributes.rgAttr[i];
        }
    }
    return nullptr;
}

// SHA-1 and the SHA-2 family only, as for the image digest; empty for any
// other algorithm.
template <typename Oid>
Bytes digestOf(const Oid& algorithmOid, const std::uint8_t* data, std::size_t size)
{
    const std::optional<utility::ShaAlgorithm> algorithm = shaAlgorithmForOid(algorithmOid);
    return algorithm ? utility::ShaDigest::of(*algorithm, data, size) : Bytes{};
}

}  // namespace

SignatureTimestamp readSignatureTimestamp(const CMSG_SIGNER_INFO& signer)
{
    const CRYPT_ATTRIBUTE* attribute = findAttribute(signer.UnauthAttrs, kRfc3161CounterSignatureOid);
    if (attribute == nullptr) {
        return fail(TimestampCheck::kNone, "no time stamp");
    }
    // An attribute holds a set of values. Exactly one is required because rgValue[0] is read
    // below: with none there is nothing to read, and with two it would be unclear which stamp
    // counts.
    if (attribute->cValue != 1) {
        return fail(TimestampCheck::kMalformed, "not one time stamp");
    }
    // Message type 0 lets the decoder take the type from the data, and TRUE marks the single
    // update as the final one.
    ScopedCryptMsg token(::CryptMsgOpenToDecode(kCertificateEncoding, 0, 0, 0, nullptr, nullptr));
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
    if (!content.empty() && content[0] == kDerOctetString) {
        Bytes inner;
        // This must come before the digest and the parser, which both work on the bare contents. A
        // wrapper that does not decode leaves the content as it was for the later checks to judge.
        if (derOctetStringContents(content.data(), content.size(), inner) && !inner.empty()) {
            content.swap(inner);
        }
    }

    // The token's own signature, over its content.
    Bytes signerBlock;
    if (!cryptMessageParam(token.get(), CMSG_SIGNER_INFO_PARAM, 0, signerBlock)) {
        return fail(TimestampCheck::kMalformed, "time stamp token has no signer");
    }
    // Points into signerBlock, which must stay alive and unchanged while stamper is in use.
    const auto* stamper = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBlock.data());
    const ScopedCertStore tokenStore(::CertOpenStore(CERT_STORE_PROV_MSG, kCertificateEncoding, 0, 0, token.get()));
    // The search for a subject certificate matches on issuer and serial number, so the other
    // fields stay zero.
    CERT_INFO wanted = {};
    wanted.Issuer = stamper->Issuer;
    wanted.SerialNumber = stamper->SerialNumber;
    const ScopedCertContext stamperCertificate(
        tokenStore ? ::CertFindCertificateInStore(tokenStore.get(), kCertificateEncoding, 0, CERT_FIND_SUBJECT_CERT, &wanted,
                                                  nullptr)
                   : nullptr);
    if (!stamperCertificate ||
        !::CryptMsgControl(token.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, stamperCertificate.get()->pCertInfo)) {
        return fail(TimestampCheck::kSignatureInvalid, "time stamp signature does not verify");
    }
    // The signature covers the signed attributes; the content is bound to it
    // only through their message digest, which not every platform compares.
    const CRYPT_ATTRIBUTE* messageDigest = findAttribute(stamper->AuthAttrs, szOID_PKCS_9_MESSAGE_DIGEST);
    const Bytes contentDigest = messageDigest == nullptr
                                    ? Bytes{}
                                    : digestOf(stamper->HashAlgorithm.pszObjId, content.data(), content.size());
    Bytes signedDigest;
    // The empty test must stay first: contentDigest is also empty when messageDigest is null, so
    // it guards the dereferences after it.
    if (contentDigest.empty() || messageDigest->cValue != 1 ||
        !derOctetStringContents(messageDigest->rgValue[0].pbData, messageDigest->rgValue[0].cbData, signedDigest) ||
        signedDigest != contentDigest) {
        return fail(TimestampCheck::kSignatureInvalid, "time stamp content does not match its signature");
    }

    // What is stamped: the hash of the code signature's signature value.
    TimeStampInfo info;
    if (!parseTimeStampInfo(content, info)) {
        return fail(TimestampCheck::kMalformed, "time stamp unreadable");
    }
    const Bytes signatureDigest =
        digestOf(info.imprintAlgorithmOid, signer.EncryptedHash.pbData, signer.EncryptedHash.cbData);
    // An unsupported hash algorithm gives an empty digest, which is refused before the comparison
    // so that it cannot equal an empty imprint.
    if (signatureDigest.empty() || info.imprint != signatureDigest) {
        return fail(TimestampCheck::kImprintMismatch, "time stamp is for another signature");
    }

    FILETIME stamped = {};
    if (!generalizedTimeToFileTime(info.generalizedTime, stamped)) {
        return fail(TimestampCheck::kMalformed, "time stamp has no readable time");
    }
    FILETIME now = {};
    ::GetSystemTimeAsFileTime(&now);
    // Compared with this machine's clock, so a clock running behind can refuse a fresh stamp; a
    // time equal to now passes.
    if (::CompareFileTime(&stamped, &now) > 0) {
        return fail(TimestampCheck::kInFuture, "time stamp lies ahead");
    }
    // Passing the stamped time lets a stamp outlive its authority's certificate: one made in 2020
    // under a certificate that ended in 2023 can still pass in 2025.
    if (!certificateChainTrust(stamperCertificate.get(), tokenStore.get(), kTimeStampingOid, &stamped).trusted()) {
        return fail(TimestampCheck::kUntrustedAuthority, "time stamp authority is not trusted");
    }
    SignatureTimestamp stamp;
    stamp.check = TimestampCheck::kValid;
    stamp.time = stamped;
    return stamp;
}

}  // namespace engine
