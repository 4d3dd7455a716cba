// Adds the test root certificate (DER file) to the local machine's trusted
// root store. Run only by tools/wine-session.sh, inside the throwaway Wine
// prefix it has just made, so that the stand-in packages signed under that
// root pass the package check there and nowhere else.
//   vantor_trust_test_root.exe ROOT.der

#include "downloader/engine/download/crypt_resources.h"
#include "utility/files/file_handle.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace {

// A certificate is a few kilobytes.
constexpr std::uint32_t kMaxCertificateBytes = 64 * 1024;

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantor_trust_test_root ROOT.der\n");
        return 2;
    }
    utility::ufile::FileHandle file;
    if (!file.openRead(argv[1]) || file.size() == 0 || file.size() > kMaxCertificateBytes) {
        std::fprintf(stderr, "cannot read the certificate %ls\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(file.size());
    if (file.read(der.data(), static_cast<std::uint32_t>(der.size())) != der.size()) {
        std::fprintf(stderr, "cannot read the certificate %ls\n", argv[1]);
        return 1;
    }
    const engine::ScopedCertStore root(::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                                       CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT"));
    if (!root) {
        std::fprintf(stderr, "cannot open the trusted root store: %lx\n", ::GetLastError());
        return 1;
    }
    if (!::CertAddEncodedCertificateToStore(root.get(), X509_ASN_ENCODING, der.data(),
                                            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                            nullptr)) {
        std::fprintf(stderr, "cannot add the certificate: %lx\n", ::GetLastError());
        return 1;
    }
    return 0;
}
