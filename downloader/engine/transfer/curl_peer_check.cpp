/*
 * Checks the server's certificate from libcurl's pre-request callback, where an abort result ends
 * the transfer before the request goes out. checkPeer takes the Schannel context from the handle,
 * the certificate from that context and the host from the effective URL, then lets the Windows
 * chain functions build and judge the chain. A missing host or certificate counts as a refusal,
 * just like a policy error.
 */
#include "downloader/engine/transfer/curl_peer_check.h"

#include "downloader/engine/download/crypt_resources.h"
#include "downloader/engine/transfer/curl_handle.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <windows.h>
#include <wincrypt.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>


namespace engine {
namespace {

// The Schannel context of the handle's current connection; null on a plain
// connection.
CtxtHandle* tlsContext(CURL* curl)
{
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || session == nullptr ||
        session->backend != CURLSSLBACKEND_SCHANNEL) {
        return nullptr;
    }
    // The internals pointer is a CtxtHandle only under the Schannel backend, so the backend is
    // tested before this cast.
    return static_cast<CtxtHandle*>(session->internals);
}

ScopedCertContext serverCertificate(CtxtHandle* context)
{
    // A successful query hands over a certificate context that the caller must free, hence the
    // owning result.
    PCCERT_CONTEXT certificate = nullptr;
    if (::QueryContextAttributesW(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK) {
        return ScopedCertContext();
    }
    return ScopedCertContext(certificate);
}

// 0 when the certificate is one to trust for host, else the policy's error.
DWORD serverCertificateError(PCCERT_CONTEXT certificate, const std::wstring& host)
{
    // The usage list takes non-const strings, so the identifier is copied into a writable array.
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    ScopedChainContext chain;
    // The certificates the server sent along supply the links between, never
    // the trust.
    if (!::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &para, 0, nullptr,
                                   chain.put())) {
        return ::GetLastError();
    }
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA serverPolicy = {};
    serverPolicy.cbSize = sizeof(serverPolicy);
    serverPolicy.dwAuthType = AUTHTYPE_SERVER;
    serverPolicy.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &serverPolicy;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status)) {
        return ::GetLastError();
    }
    // A true return above only means that the policy could be evaluated; the verdict, such as a
    // name mismatch, is in dwError.
    return status.dwError;
}

int checkPeer(void* handle, char*, char*, int, int)
{
    CURL* curl = static_cast<CURL*>(handle);
    // The handles speak http and https only (curl_handle.h): a connection
    // without TLS is a plain http one.
    CtxtHandle* context = tlsContext(curl);
    if (context == nullptr) {
        return CURL_PREREQFUNC_OK;
    }
    // After a redirect this is the URL now being requested, so the certificate must name the new
    // host, not the first one. If the query leaves url null, the host comes back empty and the
    // connection is refused.
    const char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    const std::wstring host = utility::ustring::ansiToWide(curlUrlHost(url));
    const ScopedCertContext certificate = serverCertificate(context);
    if (host.empty() || !certificate) {
        WRITE_LOG(L"server certificate refused: none to check");
        return CURL_PREREQFUNC_ABORT;
    }
    const DWORD error = serverCertificateError(certificate.get(), host);
    if (error != 0) {
        WRITE_LOG(L"server certificate refused for %s: %x", host.c_str(), static_cast<unsigned>(error));
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace

void checkPeerBeforeEachRequest(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &checkPeer);
    // The callback gets no easy handle of its own, only this pointer, so the handle is passed as
    // its own data.
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, curl);
}

std::string curlUrlHost(const char* url)
{
    ScopedCurlUrl parsed(curl_url());
    // With flags 0 no scheme is guessed: "example.com/a" fails to parse and gives an empty host.
    if (!parsed || url == nullptr || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) {
        return {};
    }
    ScopedCurlText host;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, host.put(), 0) != CURLUE_OK || !host) {
        return {};
    }
    std::string text = host.get();
    // For "[::1]", five characters, substr(1, 3) leaves "::1".
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

}  // namespace engine
