// The stand-in product installer, run as the online installer runs the real
// one (from the package the service stand-in serves): the window messages it
// posts to the installer's IPC window, the files and the registry value it
// writes, its exit code; and the three package copies' embedded signatures.

#include "downloader/engine/download/crypt_resources.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/standin/support/file_bytes.h"
#include "tests/standin/support/ipc_receiver.h"
#include "tests/support/standin.h"
#include "utility/scoped_resource.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <wincrypt.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The contract between the online installer and the product installer.
constexpr wchar_t kIpcClass[] = L"{2266E930-7040-4A6B-B7C8-E44663785cdd}";
constexpr UINT kInstallFailed = 11124;
constexpr UINT kInstallSucceeded = 11125;
constexpr UINT kInstallProgress = 11126;
constexpr DWORD kRunTimeoutMs = 30000;
// The online installer refuses a package of at most this many bytes.
constexpr std::uint64_t kSmallestRefusedPackage = 4194303;

std::wstring packagePath(const wchar_t* folder)
{
    const std::wstring root = test_support::standinRoot();
    return root.empty() ? root : root + L"\\download\\" + folder + L"\\kqinst9.0.exe";
}

// Empty when the package is not there, with a failure saying how to get it.
std::wstring requirePackage(const wchar_t* folder)
{
    const std::wstring path = packagePath(folder);
    if (!path.empty() && !utility::ufile::isExist(path)) {
        ADD_FAILURE() << "no stand-in installer package in the stand-in root; build the target "
                         "installer_standin_packages and run the tests through tools/standin/with-standin.sh";
        return {};
    }
    return path;
}

std::wstring readUtf8File(const std::wstring& path)
{
    return utility::ustring::utf8ToWide(test_support::readFileBytes(path));
}

// The InstallDir value, or L"(absent)".
std::wstring readInstallDir(const wchar_t* key)
{
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    const LONG status =
        ::RegGetValueW(HKEY_CURRENT_USER, key, L"InstallDir", RRF_RT_REG_SZ, nullptr, value, &size);
    return status == ERROR_SUCCESS ? std::wstring(value) : std::wstring(L"(absent)");
}

void deleteInstallDir(const wchar_t* key)
{
    utility::ScopedRegKey opened;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, opened.put()) == ERROR_SUCCESS) {
        ::RegDeleteValueW(opened.get(), L"InstallDir");
    }
}

// A folder name unique to this run, below the temporary folder; removed at
// scope end.
class InstallFolder {
public:
    explicit InstallFolder(const std::wstring& leaf)
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        parent_ = std::wstring(temp) + L"vantor-standin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(::GetTickCount64());
        path_ = parent_ + L"\\" + leaf;
    }
    ~InstallFolder() { utility::ufile::removeDir(parent_); }
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring parent_;
    std::wstring path_;
};

struct ChildRun {
    utility::ScopedHandle process;
    DWORD exitCode = STILL_ACTIVE;
};

ChildRun start(const std::wstring& commandLine)
{
    std::wstring mutableLine = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ChildRun run;
    if (!::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start the stand-in installer, error " << ::GetLastError();
        return run;
    }
    ::CloseHandle(info.hThread);
    run.process.reset(info.hProcess);
    return run;
}

// Kills a run that is still going when the test is done with it.
void stop(ChildRun& run)
{
    if (run.process && ::WaitForSingleObject(run.process.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(run.process.get(), 1);
        ::WaitForSingleObject(run.process.get(), kRunTimeoutMs);
    }
}

enum class Ending { Exits, Hangs };

struct InstallCase {
    const char* name;
    const wchar_t* leaf;            // install folder name below a fresh parent
    bool trailingBackslash;         // -path="...\"
    bool withPath;                  // false: no -path at all
    const wchar_t* extra;           // more arguments
    const wchar_t* faultVariable;   // VANTOR_INSTALLER_FAULT, or null
    const wchar_t* kindVariable;    // VANTOR_INSTALLER_KIND, or null
    // expected
    Ending ending;
    DWORD exitCode;                 // when it exits
    unsigned lastProgress;          // 11126 values rise to this; ~0u: no progress at all
    UINT result;                    // 11124, 11125 or 0 for no result message
    WPARAM resultCode;
    const wchar_t* registryKey;     // where InstallDir goes; null: nothing written
    bool writesEmulator;
};

constexpr unsigned kNoProgress = ~0u;
constexpr wchar_t kVantor9[] = L"Software\\tarvel\\Vantor9";

const InstallCase kInstallCases[] = {
    {"TrailingBackslashInQuotes", L"Vantor9", true, true, L"", nullptr, nullptr,
     Ending::Exits, 0, 100, kInstallSucceeded, 0, kVantor9, true},
    {"SpacesAndNonAsciiInPath", L"Program Files\\Vantor \u6a21\u62df\u5668", false, true, L" -language=en",
     nullptr, nullptr, Ending::Exits, 0, 100, kInstallSucceeded, 0, kVantor9, true},
    {"ErrorCodeFromArgument", L"ErrorArg", true, true, L" -standin-fault=error:5", nullptr, nullptr,
     Ending::Exits, 5, 40, kInstallFailed, 5, nullptr, true},
    {"ErrorFromEnvironment", L"ErrorEnv", true, true, L"", L"error", nullptr,
     Ending::Exits, 1603, 40, kInstallFailed, 1603, nullptr, true},
    {"ArgumentWinsOverEnvironment", L"ArgWins", true, true, L" -standin-fault=none", L"error", nullptr,
     Ending::Exits, 0, 100, kInstallSucceeded, 0, kVantor9, true},
    {"KindFromEnvironmentPicksKey", L"Kind4", true, true, L"", nullptr, L"4",
     Ending::Exits, 0, 100, kInstallSucceeded, 0, L"Software\\tarvel\\Vantor", true},
    {"KindFromArgumentPicksKey", L"Kind0", true, true, L" -standin-kind=0", nullptr, nullptr,
     Ending::Exits, 0, 100, kInstallSucceeded, 0, L"Software\\Fennick2\\hxplayer", true},
    {"KindFiveSharesTheSixtyFourKey", L"Kind5", true, true, L" -standin-kind=5", nullptr, nullptr,
     Ending::Exits, 0, 100, kInstallSucceeded, 0, L"Software\\tarvel\\Vantor64", true},
    {"HangAfterProgress", L"Hang", true, true, L" -standin-fault=hang", nullptr, nullptr,
     Ending::Hangs, 0, 100, 0, 0, kVantor9, true},
    {"HangAfterSuccess", L"HangOk", true, true, L" -standin-fault=success-hang", nullptr, nullptr,
     Ending::Hangs, 0, 100, kInstallSucceeded, 0, kVantor9, true},
    {"NoPathIsRefused", L"NoPath", true, false, L"", nullptr, nullptr,
     Ending::Exits, 87, kNoProgress, kInstallFailed, 87, nullptr, false},
    {"UnknownFaultIsRefused", L"BadFault", true, true, L" -standin-fault=sometimes", nullptr, nullptr,
     Ending::Exits, 87, kNoProgress, kInstallFailed, 87, nullptr, false},
    {"UnknownKindIsRefused", L"BadKind", true, true, L" -standin-kind=6", nullptr, nullptr,
     Ending::Exits, 87, kNoProgress, kInstallFailed, 87, nullptr, false},
};

const wchar_t* const kTouchedKeys[] = {kVantor9, L"Software\\tarvel\\Vantor", L"Software\\tarvel\\Vantor64",
                                       L"Software\\Fennick2\\hxplayer"};

void checkMessages(const InstallCase& row, const std::vector<test_support::IpcMessage>& messages)
{
    std::vector<unsigned> progress;
    std::vector<test_support::IpcMessage> results;
    for (const auto& message : messages) {
        if (message.message == kInstallProgress) {
            EXPECT_TRUE(results.empty()) << "progress after the result";
            progress.push_back(static_cast<unsigned>(message.wParam));
        } else {
            results.push_back(message);
        }
    }
    if (row.lastProgress == kNoProgress) {
        EXPECT_TRUE(progress.empty());
    } else {
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.front(), 0u);
        EXPECT_EQ(progress.back(), row.lastProgress);
        for (size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GT(progress[i], progress[i - 1]) << "progress must rise";
        }
    }
    if (row.result == 0) {
        EXPECT_TRUE(results.empty());
    } else {
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].message, row.result);
        EXPECT_EQ(results[0].wParam, row.resultCode);
    }
}

// How the online installer builds the command line: the package quoted, then
// the arguments, the install path quoted (the engine's install paths end in a
// backslash).
std::wstring commandLineOf(const std::wstring& package, const InstallCase& row, const std::wstring& folder)
{
    std::wstring line = L"\"" + package + L"\" -silence -downloader -openid=12345" + row.extra;
    if (row.withPath) {
        line += L" -path=\"" + folder + (row.trailingBackslash ? L"\\" : L"") + L"\"";
    }
    return line;
}

void checkEmulatorRecordsItsStarts(const std::wstring& folder)
{
    const std::wstring emulator = folder + L"\\hxplayer.exe";
    for (const wchar_t* arguments : {L" package=com.vantor.standin.game", L""}) {
        ChildRun run = start(L"\"" + emulator + L"\"" + arguments);
        ASSERT_TRUE(run.process);
        ASSERT_EQ(::WaitForSingleObject(run.process.get(), kRunTimeoutMs), WAIT_OBJECT_0);
    }
    EXPECT_EQ(readUtf8File(folder + L"\\hxplayer-started.txt"),
              L"\"" + emulator + L"\" package=com.vantor.standin.game\r\n\"" + emulator + L"\"\r\n");
}

// The console tool the installer puts beside the emulator records what it runs.
void checkConsoleToolRecordsItsCommands(const std::wstring& folder)
{
    const std::wstring tool = folder + L"\\hxconsole.exe";
    const std::wstring commandLine = L"\"" + tool + L"\" modify --index 0 --resolution 1280x720";
    ChildRun run = start(commandLine);
    ASSERT_TRUE(run.process);
    ASSERT_EQ(::WaitForSingleObject(run.process.get(), kRunTimeoutMs), WAIT_OBJECT_0);
    ::GetExitCodeProcess(run.process.get(), &run.exitCode);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(readUtf8File(folder + L"\\hxconsole-commands.txt"), commandLine + L"\r\n");
}

// One test for every row: the rows share the IPC window class and the
// registry keys, so they must not run side by side.
TEST(InstallerStandinTest, RunsReportAndWritesAsTheOnlineInstallerExpects)
{
    const std::wstring package = requirePackage(L"release");
    ASSERT_FALSE(package.empty());
    test_support::IpcReceiver receiver(kIpcClass);
    ASSERT_TRUE(receiver.valid()) << "cannot create the IPC window, error " << ::GetLastError();
    test_support::EnvironmentRestorer fault(L"VANTOR_INSTALLER_FAULT");
    test_support::EnvironmentRestorer kind(L"VANTOR_INSTALLER_KIND");

    for (const InstallCase& row : kInstallCases) {
        SCOPED_TRACE(row.name);
        for (const wchar_t* key : kTouchedKeys) {
            deleteInstallDir(key);
        }
        receiver.clear();
        fault.set(row.faultVariable);
        kind.set(row.kindVariable);
        InstallFolder folder(row.leaf);
        const std::wstring commandLine = commandLineOf(package, row, folder.path());

        ChildRun run = start(commandLine);
        ASSERT_TRUE(run.process);
        if (row.ending == Ending::Exits) {
            ASSERT_TRUE(test_support::pumpMessagesWhile(run.process.get(), nullptr, kRunTimeoutMs));
            ::GetExitCodeProcess(run.process.get(), &run.exitCode);
            EXPECT_EQ(run.exitCode, row.exitCode);
        } else {
            const auto reported = [&] {
                const auto& messages = receiver.messages();
                const UINT awaited = row.result != 0 ? row.result : kInstallProgress;
                return !messages.empty() && messages.back().message == awaited &&
                       (awaited != kInstallProgress || messages.back().wParam == row.lastProgress);
            };
            const bool seen = test_support::pumpMessagesWhile(run.process.get(), reported, kRunTimeoutMs) && reported();
            // Still running a while after its last message: it does not end on its own.
            const bool running = ::WaitForSingleObject(run.process.get(), 500) == WAIT_TIMEOUT;
            test_support::pumpMessagesWhile(nullptr, nullptr, 0);
            stop(run);
            ASSERT_TRUE(seen);
            EXPECT_TRUE(running);
        }
        checkMessages(row, receiver.messages());

        EXPECT_EQ(utility::ufile::isExist(folder.path() + L"\\hxplayer.exe"), row.writesEmulator);
        EXPECT_EQ(utility::ufile::isExist(folder.path() + L"\\hxconsole.exe"), row.writesEmulator);
        for (const wchar_t* key : kTouchedKeys) {
            const bool written = row.registryKey != nullptr && std::wstring(key) == row.registryKey;
            EXPECT_EQ(readInstallDir(key), written ? folder.path() : L"(absent)") << "key " << key;
        }
        if (row.registryKey != nullptr) {
            const std::wstring record = readUtf8File(folder.path() + L"\\standin-installer.txt");
            EXPECT_NE(record.find(L"command_line=" + commandLine + L"\r\n"), std::wstring::npos) << record;
            EXPECT_NE(record.find(L"\r\nopenid=12345\r\n"), std::wstring::npos) << record;
            EXPECT_NE(record.find(L"\r\nsilence=1\r\ndownloader=1\r\n"), std::wstring::npos) << record;
            EXPECT_NE(record.find(L"\r\nregistry_key=" + std::wstring(row.registryKey) + L"\r\n"), std::wstring::npos);
            checkEmulatorRecordsItsStarts(folder.path());
            checkConsoleToolRecordsItsCommands(folder.path());
        }
    }
    for (const wchar_t* key : kTouchedKeys) {
        deleteInstallDir(key);
    }
}

// What the online installer's signature test finds in a package: an embedded
// PKCS #7 signature and its signer's certificate in it. Written here from the
// platform calls, independent of the engine's own test.
bool hasEmbeddedSigner(const std::wstring& path)
{
    engine::ScopedCertStore store;
    engine::ScopedCryptMsg message;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, store.put(), message.put(),
                            nullptr)) {
        return false;
    }
    DWORD size = 0;
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    if (!::CryptMsgGetParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) {
        return false;
    }
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    const engine::ScopedCertContext certificate(::CertFindCertificateInStore(
        store.get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
    return certificate.valid();
}

struct PackageCase {
    const char* name;
    const wchar_t* folder;
    bool embeddedSigner;
};

// The tampered copy keeps its signature, and the copies signed by others
// carry theirs: only the digest, the chain and the signer's name tell them
// apart.
const PackageCase kPackageCases[] = {
    {"Signed", L"release", true},
    {"Unsigned", L"unsigned", false},
    {"Tampered", L"tampered", true},
    {"OtherName", L"other-name", true},
    {"UntrustedRoot", L"untrusted-root", true},
    {"SelfSigned", L"self-signed", true},
};

TEST(InstallerStandinPackageTest, CopiesCarryTheSignatureTheirKindPromises)
{
    for (const PackageCase& row : kPackageCases) {
        SCOPED_TRACE(row.name);
        const std::wstring path = requirePackage(row.folder);
        ASSERT_FALSE(path.empty());
        std::uint64_t size = 0;
        ASSERT_TRUE(utility::ufile::getFileSize(path, size));
        EXPECT_GT(size, kSmallestRefusedPackage);
        EXPECT_EQ(hasEmbeddedSigner(path), row.embeddedSigner);
    }
}

TEST(InstallerStandinPackageTest, EveryEditionNameServesTheSignedPackage)
{
    const std::wstring root = test_support::standinRoot();
    ASSERT_FALSE(root.empty());
    const std::string signedBytes = test_support::readFileBytes(packagePath(L"release"));
    ASSERT_FALSE(signedBytes.empty());
    for (const wchar_t* name : {L"kqinst3.0.exe", L"kqinst4.0.exe", L"kqinst64.exe", L"kqinst9.0.exe",
                                L"kqinst5.0.exe", L"kqinst5(64).exe"}) {
        const std::string served = test_support::readFileBytes(root + L"\\download\\release\\" + name);
        EXPECT_TRUE(served == signedBytes) << "differs: " << name;
    }
}

}  // namespace
