/*
 * Uploads a file in two requests: a JSON post to the API service brings back a temporary URL and
 * an object name, then the file goes to that URL. Each stage must succeed before the next one
 * starts, and a failure ends the call with false after a log line. The caller's string is set only
 * at the very end.
 */
#include "downloader/engine/report/kq_oss_upload_helper.h"

#include "downloader/engine/report/json_pretty.h"
#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "downloader/engine/config/kq_json_object_read_helper.h"
#include "downloader/engine/config/service_hosts.h"
#include "utility/strings/json_string.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <rapidjson/document.h>

namespace {

constexpr wchar_t kUploadUrlPath[] = L"/voz/oss/voz/error-log-temporary-upload-url";
constexpr int kServiceSuccessCode = 200;

std::string uploadUrlRequest(const std::wstring& documentType, const std::wstring& contentType,
                             const std::wstring& mac, int type)
{
    // CrtAllocator keeps no state and uses the C runtime heap, so values that jsonString built
    // elsewhere can be moved into this object.
    rapidjson::CrtAllocator allocator;
    JsonValue request(rapidjson::kObjectType);
    request.AddMember("documentType", engine::jsonString(documentType), allocator);
    request.AddMember("contentType", engine::jsonString(contentType), allocator);
    request.AddMember("mac", engine::jsonString(mac), allocator);
    request.AddMember("type", type, allocator);
    return engine::writePrettyJson(request);
}

}  // namespace

bool KQOSSUploadHelper::uploadFile(const std::wstring& path, const std::wstring& documentType,
                                   const std::wstring& contentType, const std::wstring& mac, int type,
                                   std::wstring& objectName)
{
    // The body is UTF-8 already; the device id may hold any character.
    const std::string body = uploadUrlRequest(documentType, contentType, mac, type);
    const std::string url =
        utility::ustring::wideToAnsi(engine::serviceUrl(engine::ServiceHost::Api, kUploadUrlPath));
    std::string reply;
    const bool posted = KQCurlDownloader::postUtf8Request(body, reply, url);
    WRITE_LOG(L"sucess %d", posted ? 1 : 0);
    if (!posted) {
        return false;
    }

    rapidjson::Document document;
    document.Parse(reply.c_str(), reply.size());
    // FindMember below needs an object, so an array or a plain value is turned away here together
    // with broken JSON.
    if (document.HasParseError() || !document.IsObject()) {
        WRITE_LOG(L"data is not json");
        return false;
    }
    const KQJsonObjectReadHelper root(document);
    const auto codeMember = document.FindMember("code");
    // A missing code, or one that is not an int, counts as 0 and takes the error branch; even the
    // string "200" is refused.
    const int code = codeMember != document.MemberEnd() && codeMember->value.IsInt() ? codeMember->value.GetInt() : 0;
    if (code != kServiceSuccessCode) {
        WRITE_LOG(L"error code %d msg %s", code, root.getMsg().c_str());
        return false;
    }
    std::wstring uploadUrl;
    std::wstring name;
    const auto dataMember = document.FindMember("data");
    // Without a data object both strings stay empty, and the check below ends the upload.
    if (dataMember != document.MemberEnd() && dataMember->value.IsObject()) {
        const KQJsonObjectReadHelper data(dataMember->value);
        uploadUrl = data.getString("url");
        name = data.getString("objectName");
    }
    if (uploadUrl.empty() || name.empty()) {
        WRITE_LOG(L"uploadUrl or downloadUrl is empty");
        return false;
    }
    const bool uploaded = KQCurlDownloader::uploadFile(path, utility::ustring::wideToAnsi(uploadUrl),
                                                       utility::ustring::wideToAnsi(contentType));
    WRITE_LOG(L"upload end %d", uploaded ? 1 : 0);
    // The name is held back until here so that a failed upload cannot hand out the name of an
    // object that was not stored.
    if (uploaded) {
        objectName = name;
    }
    return uploaded;
}
