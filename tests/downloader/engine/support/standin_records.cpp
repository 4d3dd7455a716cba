#include "tests/downloader/engine/support/standin_records.h"

#include "downloader/engine/config/service_hosts.h"
#include "tests/support/standin.h"
#include "tests/utility/support/http_download_probe.h"
#include "utility/net/http_downloader.h"
#include "utility/strings/ustring.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace enginetest {

namespace {

// Succeeds only for a top-level array, so callers can use GetArray() without a check of their own.
// An empty array is a success: nothing recorded is not an error here.
bool readJson(const std::wstring& path, rapidjson::Document& document)
{
    utility::CHttpDownloader reader;
    std::string json;
    if (!reader.download2mem(json, test_support::standinUrl(path))) {
        ADD_FAILURE() << "cannot read the stand-in's records at " << utility::ustring::wideToAnsi(path);
        return false;
    }
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsArray()) {
        ADD_FAILURE() << "the stand-in's records are not a JSON array: " << json;
        return false;
    }
    return true;
}

// A missing member and one that is not a string, null included, both give an empty string, so the
// caller cannot tell them apart. The explicit length keeps text that follows an embedded NUL.
std::string textOf(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) {
        return std::string();
    }
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

}  // namespace

std::vector<StoredBatch> readBatches(const std::wstring& token)
{
    rapidjson::Document document;
    if (!readJson(L"/t/" + token + L"/analytics/batches", document)) {
        return {};
    }
    std::vector<StoredBatch> batches;
    for (const auto& item : document.GetArray()) {
        StoredBatch batch;
        // operator[] requires the member to exist, so a record must carry "headers" and
        // "accepted"; the members read through textOf may be absent.
        const rapidjson::Value& headers = item["headers"];
        for (auto header = headers.MemberBegin(); header != headers.MemberEnd(); ++header) {
            if (header->value.IsString()) {
                batch.headers[header->name.GetString()] = header->value.GetString();
            }
        }
        // Another encoding fails the test but does not stop the loop, so the batch is still
        // returned.
        EXPECT_EQ("utf-8", textOf(item, "body_encoding"));
        batch.body = textOf(item, "body");
        batch.accepted = item["accepted"].IsTrue();
        batch.reason = textOf(item, "reason");
        batches.push_back(std::move(batch));
    }
    return batches;
}

std::vector<UploadSlot> readUploads(const std::wstring& token)
{
    rapidjson::Document document;
    if (!readJson(L"/t/" + token + L"/uploads", document)) {
        return {};
    }
    std::vector<UploadSlot> slots;
    for (const auto& item : document.GetArray()) {
        UploadSlot slot;
        slot.id = textOf(item, "id");
        slot.objectName = textOf(item, "objectName");
        slot.url = textOf(item, "url");
        slot.requestBody = textOf(item["request"], "body");
        slot.contentType = textOf(item, "content_type");
        slot.stored = item["stored"].IsTrue();
        slot.puts = item["puts"].GetInt();
        slots.push_back(std::move(slot));
    }
    return slots;
}

// An empty string can mean an empty upload or a failed read; only the failed read marks the test
// as failed.
std::string readUploadContent(const std::wstring& token, const std::string& id)
{
    utility::CHttpDownloader reader;
    std::string bytes;
    if (!reader.download2mem(bytes, test_support::standinUrl(L"/t/" + token + L"/uploads/" +
                                                             utility::ustring::ansiToWide(id)))) {
        ADD_FAILURE() << "cannot read upload " << id;
    }
    return bytes;
}

std::vector<rapidjson::Document> parseBatchBodies(const std::vector<StoredBatch>& batches)
{
    std::vector<rapidjson::Document> bodies;
    for (const StoredBatch& batch : batches) {
        rapidjson::Document document;
        document.Parse(batch.body.c_str(), batch.body.size());
        EXPECT_FALSE(document.HasParseError()) << batch.body;
        // A body that does not parse keeps its place too, so bodies[i] belongs to batches[i].
        bodies.push_back(std::move(document));
    }
    return bodies;
}

std::string standinUrlA(const std::wstring& path)
{
    return utility::ustring::wideToAnsi(test_support::standinUrl(path));
}

std::wstring tokenOrigin(const std::wstring& token, const std::wstring& prefix)
{
    return test_support::standinUrl(L"/t/" + token + prefix);
}

ServiceOverride::ServiceOverride(const std::wstring& origin)
{
    ::SetEnvironmentVariableW(engine::kServiceOverrideVariable, origin.c_str());
}

// A null value deletes the variable. A value set before the override is not brought back, so
// overrides must not be nested.
ServiceOverride::~ServiceOverride()
{
    ::SetEnvironmentVariableW(engine::kServiceOverrideVariable, nullptr);
}

std::wstring closedOrigin()
{
    return L"http://127.0.0.1:" + std::to_wstring(testsupport::closedLocalPort());
}

}  // namespace enginetest
