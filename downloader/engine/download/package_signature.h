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
};

// The whole check: the signer's certificate must be included, its signature
// must verify, and the image digest it signed must be the file's own. No
// chain, trust, time or publisher test is made. Failures print one line to
// the process's standard output.
SignerCheck checkEmbeddedSigner(const std::wstring& path);

// checkEmbeddedSigner(path) == SignerCheck::kSigned.
bool verifyEmbeddedSigner(const std::wstring& path);
