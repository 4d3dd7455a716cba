/*
 * Asks CryptoAPI for a certificate's chain, has the base policy judge it, and keeps both results
 * in a ChainTrust. The chain's own error bits and the policy's verdict stay separate, so a caller
 * can tell a chain that failed only on dates from one that failed otherwise.
 */
#include "downloader/engine/download/certificate_chain.h"

#include "downloader/engine/download/crypt_resources.h"

#include <string>

namespace engine {
namespace {

// A certificate list's dates are not those of the certificates: a chain
// whose only fault is an out-of-date list is judged as any other.
constexpr DWORD kIgnoredTrustErrors = CERT_TRUST_CTL_IS_NOT_TIME_VALID;
constexpr DWORD kDateTrustErrors = CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_NOT_TIME_NESTED;

}  // namespace

// False for a fully trusted chain too, since at least one date error is required. An expired
// certificate alone gives true; expired together with an untrusted root gives false.
bool ChainTrust::onlyOutOfDate() const
{
    return built && (trustErrors & kDateTrustErrors) != 0 && (trustErrors & ~kDateTrustErrors) == 0 &&
           (policyError == 0 || policyError == static_cast<DWORD>(CERT_E_EXPIRED));
}

ChainTrust certificateChainTrust(PCCERT_CONTEXT certificate, HCERTSTORE links, const char* usageOid,
                                 const FILETIME* at)
{
    // The usage list takes non-const strings, hence the copy, which must live until the chain is
    // built.
    std::string usage = usageOid;
    LPSTR usages[] = {&usage[0]};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    FILETIME time = {};
    if (at != nullptr) {
        time = *at;
    }
    ChainTrust trust;
    ScopedChainContext chain;
    if (!::CertGetCertificateChain(HCCE_LOCAL_MACHINE, certificate, at != nullptr ? &time : nullptr, links, &para, 0,
                                   nullptr, chain.put())) {
        trust.lastError = ::GetLastError();
        return trust;
    }
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    // Success here means only that the policy could be applied; its verdict is in status.dwError.
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policy, &status)) {
        trust.lastError = ::GetLastError();
        return trust;
    }
    // Set only after both calls succeed, so the early returns report an unbuilt chain with
    // lastError.
    trust.built = true;
    trust.trustErrors = chain.get()->TrustStatus.dwErrorStatus & ~kIgnoredTrustErrors;
    trust.policyError = status.dwError;
    return trust;
}

}  // namespace engine
