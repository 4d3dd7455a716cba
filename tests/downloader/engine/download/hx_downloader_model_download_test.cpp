// The engine's package download against the stand-in: the cached package
// and its signature, the four routes in turn, a refused download, and the
// wait for a configuration that comes late or never.

#include "downloader/engine/model/hx_downloader_model.h"
#include "downloader/engine/download/package_signature.h"
#include "tests/downloader/engine/support/log_lines.h"
#include "tests/downloader/engine/support/started_model_fixture.h"
#include "tests/support/standin.h"
#include "tests/utility/support/message_pump.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kDownloadWaitMs = 120000;

std::wstring standinPackage(const wchar_t* folder)
{
    return test_support::standinRoot() + L"\\download\\" + folder + L"\\kqinst9.0.exe";
}

class ModelDownloadTest : public testsupport::StartedModelTest {
protected:
    // An engine whose services answer with these settings, installing into
    // a scratch folder; with `waitForConfiguration` the configuration thread
    // has finished.
    HXDownloaderModel& ready(const std::wstring& settings, bool waitForConfiguration = true)
    {
        HXDownloaderModel& engine = start(settings);
        if (waitForConfiguration) {
            EXPECT_TRUE(finished());
        }
        engine.setInstallPath(install);
        engine.packageReadyCallback = [this] { ++packageReady; };
        engine.downloadFailedCallback = [this](engine::PackageFailure failure) {
            ++downloadFailed;
            failures.push_back(failure);
        };
        return engine;
    }

    bool outcome()
    {
        return testsupport::pumpMessagesUntil([this] { return packageReady + downloadFailed > 0; }, kDownloadWaitMs);
    }

    testsupport::ScratchFolder scratch;
    std::wstring install = scratch.pathOf(L"Vantor");
    int packageReady = 0;
    int downloadFailed = 0;
    std::vector<engine::PackageFailure> failures;
};

// A configuration whose version climbs out of the install folder and ends in
// a NUL: the version is refused, the package comes under the name without a
// version, and the file the version would name survives the cached-package
// check and the download.
TEST_F(ModelDownloadTest, HostileVersionIsRefusedAndNothingOutsideIsTouched)
{
    install = scratch.pathOf(L"a\\Vantor");
    const std::wstring victim = scratch.pathOf(L"vantor-victim.txt");
    ASSERT_TRUE(testsupport::writeFileBytes(victim, "victim"));
    HXDownloaderModel& engine = ready(L"/set/config=hostile-names/set/openid=hostile-names");
    EXPECT_EQ(engine.getEdition().ver, L"");
    EXPECT_EQ(engine.getPackageConfig().shortcutName, L"");
    EXPECT_EQ(engine.getPackagePath(), install + L"\\kqinst_.exe");
    const std::vector<std::wstring> lines = log.texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.rfind(L"ver refused as a file name", 0) == 0;
    }));
    engine.startDownloadPlayerEx();
    ASSERT_TRUE(outcome());
    EXPECT_EQ(packageReady, 1);
    EXPECT_TRUE(utility::ufile::isExist(install + L"\\kqinst_.exe"));
    EXPECT_EQ(testsupport::readFileBytes(victim), "victim");
}

TEST_F(ModelDownloadTest, CachedSignedPackageIsReusedWithoutDownload)
{
    HXDownloaderModel& engine = ready(L"");
    ASSERT_TRUE(utility::ufile::makeDir(install));
    ASSERT_TRUE(::CopyFileW(standinPackage(L"release").c_str(), engine.getPackagePath().c_str(), FALSE));
    engine.startDownloadPlayerEx();
    EXPECT_EQ(engine.getState(), kModelDownloadRequested);
    EXPECT_EQ(packageReady, 1);   // at once, on the UI thread
    EXPECT_EQ(engine.getDownloadThreadHandle(), nullptr);
    EXPECT_EQ(requestsFor("/download/"), 0);
}

TEST_F(ModelDownloadTest, CachedPackagesThatFailTheCheckAreDeletedAndDownloadedAgain)
{
    const std::wstring sources[] = {standinPackage(L"unsigned"),       standinPackage(L"tampered"),
                                    standinPackage(L"other-name"),     standinPackage(L"untrusted-root"),
                                    standinPackage(L"self-signed"),
                                    utility::ufile::getModuleDir() + L"package-no-signer-cert.exe"};
    for (const std::wstring& source : sources) {
        packageReady = 0;
        downloadFailed = 0;
        HXDownloaderModel& engine = ready(L"");
        ASSERT_TRUE(utility::ufile::makeDir(install));
        ASSERT_TRUE(::CopyFileW(source.c_str(), engine.getPackagePath().c_str(), FALSE)) << source;
        const int downloadsBefore = requestsFor("/download/release/");
        engine.startDownloadPlayerEx();
        EXPECT_EQ(packageReady, 0) << source;
        ASSERT_TRUE(outcome()) << source;
        EXPECT_EQ(packageReady, 1) << source;
        EXPECT_GT(requestsFor("/download/release/"), downloadsBefore) << source;
        const std::wstring package = engine.getPackagePath();
        EXPECT_TRUE(verifyEmbeddedSigner(package)) << source;
        model.reset();
        ::DeleteFileW(package.c_str());
    }
}

TEST_F(ModelDownloadTest, EveryRouteFailingReachesTheFourthAndReportsTheFailure)
{
    HXDownloaderModel& engine = ready(L"/set/package=missing/set/spare=missing");
    engine.startDownloadPlayerEx();
    ASSERT_TRUE(outcome());
    EXPECT_EQ(downloadFailed, 1);
    EXPECT_EQ(packageReady, 0);
    EXPECT_TRUE(logged(L"download by spare"));
    EXPECT_TRUE(logged(L"download by curl"));
    EXPECT_TRUE(logged(L"download by curl spare"));
    EXPECT_TRUE(logged(L"download finished, success = 0, "));
    EXPECT_FALSE(utility::ufile::isExist(engine.getPackagePath()));
}

struct FailureRow {
    const char* name;
    std::wstring settings;
    // The install folder lies below a file of that name, so it can never be made.
    bool folderBelowAFile;
    engine::PackageFailure expected;
    bool downloadsAsked;
};

TEST_F(ModelDownloadTest, EveryRouteFailingTellsTheWindowWhatFailed)
{
    const FailureRow rows[] = {
        {"no route reaches a package", L"/set/package=missing/set/spare=missing", false,
         engine::PackageFailure::kNetwork, true},
        {"the packages that came fail their check", L"/set/package=missing/set/spare=tampered", false,
         engine::PackageFailure::kNotVerified, true},
        {"the install folder cannot be made", L"", true, engine::PackageFailure::kFolderNotWritable, false},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        packageReady = 0;
        downloadFailed = 0;
        failures.clear();
        HXDownloaderModel& engine = ready(row.settings);
        if (row.folderBelowAFile) {
            ASSERT_TRUE(testsupport::writeFileBytes(scratch.pathOf(L"blocker"), "a file, not a folder"));
            engine.setInstallPath(scratch.pathOf(L"blocker\\Vantor\\"));
        }
        const int downloadsBefore = requestsFor("/download/");
        engine.startDownloadPlayerEx();
        ASSERT_TRUE(outcome());
        EXPECT_EQ(packageReady, 0);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], row.expected);
        EXPECT_EQ(requestsFor("/download/") > downloadsBefore, row.downloadsAsked);
        EXPECT_FALSE(utility::ufile::isExist(engine.getPackagePath()));
        model.reset();
    }
}

TEST_F(ModelDownloadTest, DownloadedPackageThatFailsTheCheckIsRefusedAndTheNextRouteTaken)
{
    // Changed after signing, or signed intact by anyone but the publisher
    // under a trusted root.
    for (const wchar_t* kind : {L"tampered", L"other-name", L"untrusted-root", L"self-signed"}) {
        packageReady = 0;
        downloadFailed = 0;
        testsupport::LogCapture capture;
        HXDownloaderModel& engine = ready(std::wstring(L"/set/package=") + kind);
        engine.startDownloadPlayerEx();
        ASSERT_TRUE(outcome()) << kind;
        EXPECT_EQ(packageReady, 1) << kind;
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"downloaded package refused")) << kind;
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"package signature refused: ")) << kind;
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"download by spare")) << kind;
        EXPECT_FALSE(enginetest::hasLogLine(capture, L"download by curl")) << kind;
        const std::wstring package = engine.getPackagePath();
        EXPECT_TRUE(verifyEmbeddedSigner(package)) << kind;
        model.reset();
        ::DeleteFileW(package.c_str());
    }
}

// The package URL on an HTTPS server whose certificate must not be trusted:
// WinINet refuses it and the spare URL, on a trusted one, brings the package.
TEST_F(ModelDownloadTest, PackageServerWithAnUntrustedCertificateIsLeftForTheSpare)
{
    for (const wchar_t* listener : {L"other-name", L"expired", L"self-signed"}) {
        packageReady = 0;
        downloadFailed = 0;
        testsupport::LogCapture capture;
        HXDownloaderModel& engine = ready(std::wstring(L"/set/package-via=") + listener + L"/set/spare-via=trusted");
        ASSERT_EQ(engine.getEdition().url.rfind(L"https://localhost:", 0), 0u) << engine.getEdition().url;
        engine.startDownloadPlayerEx();
        ASSERT_TRUE(outcome()) << listener;
        EXPECT_EQ(packageReady, 1) << listener;
        EXPECT_TRUE(enginetest::hasLogLine(capture, L"download by spare")) << listener;
        EXPECT_FALSE(enginetest::hasLogLine(capture, L"download by curl")) << listener;
        const std::wstring package = engine.getPackagePath();
        EXPECT_TRUE(verifyEmbeddedSigner(package)) << listener;
        model.reset();
        ::DeleteFileW(package.c_str());
    }
}

// Both URLs on servers with certificates that must not be trusted: every
// route is refused, libcurl's as well, and the failure reaches the UI.
TEST_F(ModelDownloadTest, NoRouteTrustsAnUntrustedCertificate)
{
    HXDownloaderModel& engine = ready(L"/set/package-via=expired/set/spare-via=self-signed");
    engine.startDownloadPlayerEx();
    ASSERT_TRUE(outcome());
    EXPECT_EQ(downloadFailed, 1);
    EXPECT_EQ(packageReady, 0);
    EXPECT_TRUE(logged(L"download by curl spare"));
    // The curl routes are refused for the certificate, by the engine's own
    // check (the platform's TLS layer under Wine lets any through).
    EXPECT_TRUE(enginetest::hasLogLine(log, L"server certificate refused for localhost: "));
    EXPECT_EQ(requestsFor("/download/"), 0);
    EXPECT_FALSE(utility::ufile::isExist(engine.getPackagePath()));
}

TEST_F(ModelDownloadTest, ConfigurationThatNeverComesFallsBackOnTheSecondTick)
{
    HXDownloaderModel& engine = ready(L"/set/config=slow-30000", false);
    engine.startDownloadPlayerEx();
    EXPECT_TRUE(logged(L"start downloader. bug getting player url"));
    ASSERT_TRUE(outcome());
    EXPECT_EQ(packageReady, 1);
    // The built-in URL served both routes.
    EXPECT_EQ(engine.getEdition().url, engine.getEdition().urlSpare);
    EXPECT_NE(engine.getEdition().url.find(L"/download/release/"), std::wstring::npos);
}

}  // namespace
