// WinINet requests to the stand-in's HTTPS listeners: the server's
// certificate must come from a root the machine trusts, be valid now and name
// the host; any other fails the request before a byte of the body is taken.

#include "utility/net/http_client.h"
#include "utility/net/http_downloader.h"

#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <wininet.h>

#include <string>

namespace {

using test_support::generatedPath;
using test_support::StandinCertificate;
using test_support::standinHttpsUrl;

// More than two chunks of 0x8000 bytes (65536), so an accepted body takes several reads over the
// encrypted connection.
constexpr std::uint64_t kTlsSize = 70000;
constexpr std::uint64_t kTlsSeed = 31;

struct CertificateRow {
    StandinCertificate certificate;
    bool accepted;
    // Read only for refused rows; the accepted row holds 0.
    DWORD error;  // GetLastError of the refused request
};

class HttpDownloadTls : public ::testing::TestWithParam<CertificateRow> {
protected:
    // The row's certificate goes into the URL helper, so the same content path is requested in
    // every row and only the server's certificate differs.
    std::wstring url() const { return standinHttpsUrl(GetParam().certificate, generatedPath(kTlsSize, kTlsSeed)); }
};

TEST_P(HttpDownloadTls, ToMemoryOnlyFromAServerWithATrustedCertificateForItsName)
{
    utility::CHttpDownloader downloader;
    std::string body;
    EXPECT_EQ(downloader.download2mem(body, url()), GetParam().accepted);
    // A refused request must leave the string empty, so a false result with some bytes delivered
    // would fail here.
    EXPECT_EQ(body, GetParam().accepted ? testsupport::generatedContent(kTlsSize, kTlsSeed) : std::string());
}

TEST_P(HttpDownloadTls, ToFileOnlyFromAServerWithATrustedCertificateForItsName)
{
    testsupport::ScratchFolder folder;
    const std::wstring path = folder.pathOf(L"body.bin");
    utility::CHttpDownloader downloader;
    EXPECT_EQ(downloader.download2file(url(), path, nullptr, false), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(testsupport::readFileBytes(path), testsupport::generatedContent(kTlsSize, kTlsSeed));
    } else {
        // A refused certificate must not even leave an empty file behind.
        EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// Uses CHttpClient directly with a recording sink, because the downloader returns only a bool
// while the sink gets the stage and the error code.
TEST_P(HttpDownloadTls, RefusalIsTheRequestStageWithTheCertificateError)
{
    testsupport::ClientSinkRecorder sink;
    utility::CHttpClient client;
    // Opening is expected to work even for the bad certificates; the refusal shows only in
    // sendRequest, where the server is contacted.
    ASSERT_TRUE(client.open(url(), &sink));
    EXPECT_EQ(client.sendRequest(), GetParam().accepted);
    client.close();
    if (GetParam().accepted) {
        EXPECT_TRUE(sink.errorStages.empty());
        EXPECT_EQ(sink.completions, 1);
    } else {
        // Comparing whole vectors also demands exactly one error, so a second report for the same
        // refusal would fail.
        EXPECT_EQ(sink.errorStages, std::vector<int>{utility::CHttpClient::kStageRequest});
        EXPECT_EQ(sink.errorCodes, std::vector<unsigned long>{GetParam().error});
        // No HTTP status may be reported, since the request has to end before a reply is taken.
        EXPECT_TRUE(sink.statuses.empty());
    }
}

// Each bad certificate has one defect with its own WinINet error: a name that is not the host's, a
// validity period that is over, and an issuer that is not trusted.
INSTANTIATE_TEST_SUITE_P(
    Certificates, HttpDownloadTls,
    ::testing::Values(CertificateRow{StandinCertificate::kTrusted, true, 0},
                      CertificateRow{StandinCertificate::kOtherName, false, ERROR_INTERNET_SEC_CERT_CN_INVALID},
                      CertificateRow{StandinCertificate::kExpired, false, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
                      CertificateRow{StandinCertificate::kSelfSigned, false, ERROR_INTERNET_INVALID_CA}),
    testing_support::rowIndexName<CertificateRow>);

}  // namespace
