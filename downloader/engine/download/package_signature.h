#pragma once

#include <string>

// The embedded code signature of the downloaded installer package. A cached
// package is reused, and a downloaded one run, only when it passes.

// How a file fared; everything but kSigned refuses it.
enum class SignerCheck {
    kSigned,
    kNoEmbeddedSignature,       // no PKCS #7 signature embedded in the file
    kNoSignerInfo,
    kSignerCertificateMissing,  // the signer's certificate is not in the signature
    kSignatureInvalid,          // the signer's signature over the signed data does not verify
    kNotImageSignature,         // signed content other than an image digest, or malformed
    kImageUnreadable,           // the PE headers cannot be read or hashed
    kImageDigestMismatch,       // the file changed after it was signed
    kUntrustedChain,            // the signer's certificate does not lead to a trusted root
    kCertificateOutOfDate,      // expired or not yet valid, and no trusted time stamp from inside its validity
    kNotPublisher,              // trusted, but issued to someone other than the publisher
};

// The maker's name as the subject (common name) of its code-signing
// certificate. The build makes the test certificates in this name too.
constexpr wchar_t kPackagePublisherName[] = L"Tarvel Technology Co., Ltd.";

// The whole check: the signer's certificate must be included, its signature
// must verify, and the image digest it signed must be the file's own; then
// the certificate must chain, for code signing, to a root in the machine's
// trusted root store, and name the publisher. It must be valid now, or, when
// it has run out, the signature must carry a trusted time stamp from a time
// inside its validity (a release outlives the certificate that signed it).
// Revocation is not checked (the installer may run offline). A refusal prints
// one line to the process's standard output and logs it.
SignerCheck checkEmbeddedSigner(const std::wstring& path);

// checkEmbeddedSigner(path) == SignerCheck::kSigned.
bool verifyEmbeddedSigner(const std::wstring& path);
