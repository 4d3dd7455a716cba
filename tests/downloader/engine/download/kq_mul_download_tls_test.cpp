// The segmented download over both stacks from the stand-in's HTTPS
// listeners: the package comes only from a server whose certificate comes
// from a root the machine trusts, is valid now and names the host; from any
// other the download fails without a request reaching the server, and
// leaves no target behind.

#include "tests/downloader/engine/support/segmented_download_run.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "tests/utility/support/param_row_name.h"
#include "tests/utility/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::StandinCertificate;
using testsupport::SegmentedRoute;

constexpr std::uint64_t kTlsSeed = 93;
constexpr DWORD kSize = 5 * 1024 * 1024;

struct TlsRow {
    SegmentedRoute route;
    StandinCertificate certificate;
    bool accepted;
};

class KQMulDownloadTls : public ::testing::TestWithParam<TlsRow> {};

TEST_P(KQMulDownloadTls, TakesThePackageOnlyFromATrustedServerForItsName)
{
    const TlsRow& row = GetParam();
    const std::wstring token = test_support::standinToken();
    testsupport::ScratchFolder folder;
    testsupport::SegmentedRun run;
    run.route = row.route;
    run.url = test_support::standinHttpsUrl(row.certificate, L"/t/" + token + test_support::generatedPath(kSize, kTlsSeed));
    run.target = folder.pathOf(L"package.exe");
    testsupport::FakeDownloadHost host(2);

    const testsupport::SegmentedOutcome outcome = testsupport::runSegmented(host, run);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, row.accepted) << outcome.errorCode << " " << outcome.errorDetail;
    if (row.accepted) {
        EXPECT_TRUE(testsupport::holdsGeneratedBytes(run.target, kSize, kTlsSeed));
    } else {
        EXPECT_FALSE(testsupport::fileExists(run.target));
        EXPECT_TRUE(testsupport::readJournal(token).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, KQMulDownloadTls,
    ::testing::Values(TlsRow{SegmentedRoute::WinInet, StandinCertificate::kTrusted, true},
                      TlsRow{SegmentedRoute::WinInet, StandinCertificate::kOtherName, false},
                      TlsRow{SegmentedRoute::WinInet, StandinCertificate::kExpired, false},
                      TlsRow{SegmentedRoute::WinInet, StandinCertificate::kSelfSigned, false},
                      TlsRow{SegmentedRoute::Curl, StandinCertificate::kTrusted, true},
                      TlsRow{SegmentedRoute::Curl, StandinCertificate::kOtherName, false},
                      TlsRow{SegmentedRoute::Curl, StandinCertificate::kExpired, false},
                      TlsRow{SegmentedRoute::Curl, StandinCertificate::kSelfSigned, false}),
    testing_support::rowIndexName<TlsRow>);

}  // namespace
