#pragma once

#include <windows.h>
#include <wincrypt.h>

// A certificate's chain to the machine's trusted roots, for one use, at one
// time: what the package check asks of the signer's certificate and of a
// time stamp's.
namespace engine {

struct ChainTrust {
    bool built = false;
    DWORD trustErrors = 0;  // CERT_TRUST_* error bits of the whole chain
    DWORD policyError = 0;  // the base policy's verdict (0: none)
    DWORD lastError = 0;    // of a chain that could not be built or judged

    bool trusted() const { return built && trustErrors == 0 && policyError == 0; }
    // Trusted but for the validity dates of a certificate in the chain.
    bool onlyOutOfDate() const;
};

// The chain of certificate for the extended key usage `usageOid`, valid at
// `at` (null: now). `links` may supply the certificates between, never the
// trust.
ChainTrust certificateChainTrust(PCCERT_CONTEXT certificate, HCERTSTORE links, const char* usageOid,
                                 const FILETIME* at);

}  // namespace engine
