/*
 * Gives utility::ScopedResource, for each handle type, the value that means "no handle" and the
 * function that releases one. The aliases at the end are what other code uses, as
 * certificateChainTrust does with ScopedChainContext.
 */
#pragma once

#include "utility/scoped_resource.h"

#include <windows.h>
#include <wincrypt.h>

// Owners of the CryptoAPI handles that checking an embedded signature hands out.
namespace engine {

// Flag 0 does not force the store's memory free while certificate contexts taken from it are still
// held.
struct CertStoreTraits {
    using pointer = HCERTSTORE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer store) noexcept { ::CertCloseStore(store, 0); }
};

struct CryptMsgTraits {
    using pointer = HCRYPTMSG;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer message) noexcept { ::CryptMsgClose(message); }
};

// Freeing a context gives up one reference; other duplicates of it stay valid.
struct CertContextTraits {
    using pointer = PCCERT_CONTEXT;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer certificate) noexcept { ::CertFreeCertificateContext(certificate); }
};

// Whatever is read through the chain context must be copied before the owner goes, as
// certificateChainTrust does with the error status.
struct ChainContextTraits {
    using pointer = PCCERT_CHAIN_CONTEXT;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer chain) noexcept { ::CertFreeCertificateChain(chain); }
};

// Blocks from LocalAlloc.
struct LocalMemoryTraits {
    using pointer = HLOCAL;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer memory) noexcept { ::LocalFree(memory); }
};

// The encodings of the certificates and signed messages the package check reads.
constexpr DWORD kCertificateEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

using ScopedCertStore = utility::ScopedResource<CertStoreTraits>;
using ScopedCryptMsg = utility::ScopedResource<CryptMsgTraits>;
using ScopedCertContext = utility::ScopedResource<CertContextTraits>;
using ScopedChainContext = utility::ScopedResource<ChainContextTraits>;
using ScopedLocalMemory = utility::ScopedResource<LocalMemoryTraits>;

}  // namespace engine
