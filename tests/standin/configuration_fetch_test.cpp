// The engine's service hosts pointed at the stand-in (VANTOR_SERVICE_URL =
// stand-in + "/t/<token>"): the configuration fetch over the WinINet client
// gets an edition configuration whose package URL delivers the signed
// package, a per-openid configuration whose pictures download, and, with a
// fault chosen in the service URL, no usable configuration.

#include "downloader/engine/config/service_hosts.h"
#include "tests/standin/support/environment_restorer.h"
#include "tests/standin/support/file_bytes.h"
#include "tests/support/standin.h"
#include "utility/net/http_downloader.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <windows.h>

#include <string>

namespace {

// The override in force for one test: the stand-in under this test's token,
// with settings segments (e.g. L"/set/config=malformed") after it.
class ServiceOverride {
public:
    // With L"/set/config=empty" the path becomes /t/<token>/set/config=empty, and the engine
    // appends its own service path to that. The variable is set even if standinUrl gave an empty
    // string, so a test has to check valid() before it builds a service URL.
    explicit ServiceOverride(const std::wstring& settings = L"")
        : restorer_(engine::kServiceOverrideVariable),
          origin_(test_support::standinUrl(L"/t/" + test_support::standinToken() + settings))
    {
        restorer_.set(origin_.c_str());
    }
    bool valid() const { return !origin_.empty(); }

private:
    test_support::EnvironmentRestorer restorer_;
    std::wstring origin_;
};

// The body is returned whatever the outcome, and success is reported only through fetched. That
// lets a caller tell a failed transfer from an empty reply and still print what arrived.
std::string fetch(const std::wstring& url, bool& fetched)
{
    utility::CHttpDownloader downloader;
    std::string body;
    fetched = downloader.download2mem(body, url);
    return body;
}

// A missing member, a member of another type and an empty string all come back as an empty string,
// so callers need just one check. The value passed in must already be known to be a JSON object,
// as FindMember requires one.
std::wstring stringMember(const rapidjson::Value& object, const char* name)
{
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsString()
               ? utility::ustring::utf8ToWide(found->value.GetString())
               : std::wstring();
}

// The "voz9" edition's package URL, the way the engine reads it; empty when
// the reply does not give one together with the version that names the
// package file.
std::wstring editionUrl(const std::string& reply)
{
    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    // An empty reply is a parse error in RapidJSON and ends here too. The object check has to come
    // before FindMember, which may not be called on an array or a plain value.
    if (document.HasParseError() || !document.IsObject()) {
        return {};
    }
    const auto edition = document.FindMember("voz9");
    if (edition == document.MemberEnd() || !edition->value.IsObject()) {
        return {};
    }
    // Both members are needed: a url without a ver gives an empty result, and so does a ver
    // without a url.
    return stringMember(edition->value, "ver").empty() ? std::wstring() : stringMember(edition->value, "url");
}

std::wstring scratchFile(const wchar_t* name)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the token follows directly. The same name
    // gives the same path again within a test, which is why callers remove the file before they
    // reuse it.
    return std::wstring(temp) + test_support::standinToken() + L"-" + name;
}

TEST(StandinConfigurationFetchTest, EditionConfigurationLeadsToTheSignedPackage)
{
    ServiceOverride service;
    ASSERT_TRUE(service.valid());
    bool fetched = false;
    const std::string reply = fetch(engine::serviceUrl(engine::ServiceHost::Download, L"/kq/tarvelex"), fetched);
    ASSERT_TRUE(fetched);
    const std::wstring url = editionUrl(reply);
    ASSERT_EQ(url, engine::serviceOrigin(engine::ServiceHost::Download) + L"/download/release/kqinst9.0.exe");

    const std::wstring target = scratchFile(L"kqinst_9.0.0.1.exe");
    utility::CHttpDownloader downloader;
    const bool downloaded = downloader.download2file(url, target, nullptr, false);
    // Reading and removing come before the assertion on the download, so that a failed transfer
    // does not leave the scratch file behind when the test returns early.
    const std::string bytes = test_support::readFileBytes(target);
    utility::ufile::removeFile(target);
    ASSERT_TRUE(downloaded);
    const std::string expected =
        test_support::readFileBytes(test_support::standinRoot() + L"\\download\\release\\kqinst9.0.exe");
    // Without this check a missing package would read as empty and could match an empty download.
    ASSERT_FALSE(expected.empty()) << "no stand-in installer package in the stand-in root; build the target "
                                      "installer_standin_packages and run the tests through with-standin.sh";
    // Compared as a bool so that a mismatch does not print two whole packages into the test log.
    EXPECT_TRUE(bytes == expected);
}

TEST(StandinConfigurationFetchTest, OpenIdConfigurationPicturesDownload)
{
    ServiceOverride service;
    ASSERT_TRUE(service.valid());
    bool fetched = false;
    const std::string reply =
        fetch(engine::serviceUrl(engine::ServiceHost::Content, L"/player_files/openidconfig/12345.data"), fetched);
    ASSERT_TRUE(fetched);
    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    // The order matters: operator[] may be used only on an object that has the member. A reply
    // that does not parse leaves the document null, so IsObject covers that case as well.
    ASSERT_TRUE(document.IsObject() && document.HasMember("data") && document["data"].IsObject());
    const rapidjson::Value& data = document["data"];
    EXPECT_EQ(stringMember(data, "packageName"), L"com.vantor.standin.game");
    EXPECT_EQ(stringMember(data, "startupTitle"), L"Standin Game \u6d4b\u8bd5");

    struct Picture {
        const char* member;
        const char* signature;
    };
    // The signatures are the opening bytes of the formats: 89 and "PNG" for PNG, FF D8 FF for
    // JPEG.
    for (const Picture& picture : {Picture{"desktopGameIco", "\x89PNG"}, Picture{"installBg", "\xff\xd8\xff"},
                                   Picture{"playerLoadingBgV", "\xff\xd8\xff"}}) {
        SCOPED_TRACE(picture.member);
        const std::wstring target = scratchFile(L"picture");
        utility::CHttpDownloader downloader;
        const bool downloaded = downloader.download2file(stringMember(data, picture.member), target, nullptr, false);
        const std::string bytes = test_support::readFileBytes(target);
        utility::ufile::removeFile(target);
        ASSERT_TRUE(downloaded);
        // The second transfer route keeps a picture only above 5120 bytes.
        EXPECT_GT(bytes.size(), 5120u);
        // The length comes from the signature, 4 bytes for PNG and 3 for JPEG. An empty file is
        // allowed here: compare from position 0 does not throw, it just reports a difference.
        EXPECT_EQ(bytes.compare(0, std::string(picture.signature).size(), picture.signature), 0);
    }
}

// settings goes behind the token in the service URL, and usable says whether editionUrl must find
// a package URL in the reply.
struct FaultCase {
    const char* name;
    const wchar_t* settings;
    bool usable;
};

// A false row may fail in the transfer or later in editionUrl; the table does not say which, and
// the test accepts either. "Slow" is expected to stay usable, so a delayed reply must not be taken
// for a fault.
const FaultCase kFaultCases[] = {
    {"Sound", L"", true},
    {"Slow", L"/set/config=slow-300", true},
    {"Malformed", L"/set/config=malformed", false},
    {"MissingMembers", L"/set/config=missing-members", false},
    {"NoEditions", L"/set/config=no-editions", false},
    {"WrongTypes", L"/set/config=wrong-types", false},
    {"NotObject", L"/set/config=not-object", false},
    {"Empty", L"/set/config=empty", false},
    {"ServerError", L"/set/config=status-500", false},
    {"NoReply", L"/set/config=no-reply", false},
};

TEST(StandinConfigurationFetchTest, FaultChosenInTheServiceUrlLeavesNoUsableConfiguration)
{
    for (const FaultCase& row : kFaultCases) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, before serviceUrl is called, because the settings are part of
        // the service URL.
        ServiceOverride service(row.settings);
        ASSERT_TRUE(service.valid());
        bool fetched = false;
        const std::string reply = fetch(engine::serviceUrl(engine::ServiceHost::Download, L"/kq/tarvelex"), fetched);
        // After a failed transfer the body is not parsed at all, so a partial reply cannot count
        // as a usable configuration.
        const std::wstring url = fetched ? editionUrl(reply) : std::wstring();
        // substr accepts replies shorter than 200 characters, even empty ones, and keeps long ones
        // from flooding the log.
        EXPECT_EQ(!url.empty(), row.usable) << "reply: " << reply.substr(0, 200);
    }
}

}  // namespace
