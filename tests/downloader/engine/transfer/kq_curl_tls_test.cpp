// The libcurl transfers to the stand-in's HTTPS listeners: only a server whose
// certificate comes from a root the machine trusts, is valid now and names
// the host gets a request; for any other the transfer fails before the
// request (and its body) is sent.

#include "downloader/engine/transfer/curl_peer_check.h"
#include "downloader/engine/transfer/kq_curl_downloader.h"

#include "tests/downloader/engine/support/log_lines.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using test_support::generatedPath;
using test_support::StandinCertificate;
using test_support::standinHttpsUrl;
using test_support::standinToken;

constexpr std::uint64_t kSize = 70000;
constexpr std::uint64_t kSeed = 37;

struct CertificateRow {
    StandinCertificate certificate;
    bool accepted;
};

struct TransferRow {
    const char* name;
    // Runs the transfer on the URL; says whether it succeeded and what arrived.
    std::function<bool(const std::string& url, std::string& received)> run;
    // What arrives is the content (a post gets the stand-in's refusal of the
    // method instead, which still shows that the request reached it).
    bool receivesContent;
};

const TransferRow kTransfers[] = {
    {"downloadMemory",
     [](const std::string& url, std::string& received) { return KQCurlDownloader::downloadMemory(received, url); },
     true},
    {"postUtf8Request",
     [](const std::string& url, std::string& received) {
         return KQCurlDownloader::postUtf8Request("{\"id\":\"secret\"}", received, url);
     },
     false},
    {"downloadFile",
     [](const std::string& url, std::string& received) {
         testsupport::ScratchFolder folder;
         const std::wstring path = folder.pathOf(L"body.bin");
         const bool ok = KQCurlDownloader::downloadFile(path, url, {});
         received = testsupport::readFileBytes(path);
         return ok;
     },
     true},
};

class CurlTransferTls : public ::testing::TestWithParam<CertificateRow> {};

TEST_P(CurlTransferTls, EveryTransferReachesOnlyAServerWithATrustedCertificateForItsName)
{
    for (const TransferRow& transfer : kTransfers) {
        const std::wstring token = standinToken() + utility::ustring::ansiToWide(transfer.name);
        const std::string url =
            utility::ustring::wideToAnsi(standinHttpsUrl(GetParam().certificate, L"/t/" + token + generatedPath(kSize, kSeed)));
        testsupport::LogCapture capture;
        std::string received;
        EXPECT_EQ(transfer.run(url, received), GetParam().accepted) << transfer.name;
        const auto journal = testsupport::readJournal(token);
        EXPECT_EQ(journal.size(), GetParam().accepted ? 1u : 0u) << transfer.name;
        if (!GetParam().accepted) {
            EXPECT_EQ(received, std::string()) << transfer.name;
        } else if (transfer.receivesContent) {
            EXPECT_EQ(received, testsupport::generatedContent(kSize, kSeed)) << transfer.name;
        }
        EXPECT_EQ(enginetest::hasLogLine(capture, L"server certificate refused for localhost"), !GetParam().accepted)
            << transfer.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, CurlTransferTls,
                         ::testing::Values(CertificateRow{StandinCertificate::kTrusted, true},
                                           CertificateRow{StandinCertificate::kOtherName, false},
                                           CertificateRow{StandinCertificate::kExpired, false},
                                           CertificateRow{StandinCertificate::kSelfSigned, false}),
                         testing_support::rowIndexName<CertificateRow>);

TEST(CurlUrlHost, IsTheHostAsLibcurlReadsIt)
{
    const struct {
        const char* url;
        const char* host;
    } rows[] = {
        {"https://localhost:443/a", "localhost"},
        {"https://user:pw@files.example.test/a?b#c", "files.example.test"},
        {"https://[::1]:8443/", "::1"},
        {"HTTPS://Example.TEST", "Example.TEST"},
        {"not a url", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(engine::curlUrlHost(row.url), row.host) << row.url;
    }
}

}  // namespace
