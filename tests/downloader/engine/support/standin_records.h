#pragma once

// What the stand-in's analytics collector and upload service recorded under a
// token, read back over WinINet (not through the transfers under test), and
// the service-host override that points the engine at the stand-in.

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace enginetest {

struct StoredBatch {
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;                            // UTF-8 text as posted
    bool accepted = false;                       // the collection service's checks
    std::string reason;                          // why not, when refused
};

struct UploadSlot {
    std::string id;
    std::string objectName;
    std::string url;
    std::string requestBody;  // the upload-URL request as posted
    std::string contentType;  // of the PUT
    bool stored = false;
    int puts = 0;
};

// Empty (and a test failure) when the records cannot be read.
std::vector<StoredBatch> readBatches(const std::wstring& token);
std::vector<UploadSlot> readUploads(const std::wstring& token);
std::string readUploadContent(const std::wstring& token, const std::string& id);

// The events of every stored batch, in order, parsed from their bodies.
std::vector<rapidjson::Document> parseBatchBodies(const std::vector<StoredBatch>& batches);

// A narrow URL of the stand-in (the transfers take narrow text).
std::string standinUrlA(const std::wstring& path);

// The stand-in + "/t/<token>" + prefix (e.g. L"/fault/status/500"): as the
// service origin, every service of the engine answers from the stand-in under
// that token.
std::wstring tokenOrigin(const std::wstring& token, const std::wstring& prefix = L"");

// Sets VANTOR_SERVICE_URL to origin while it lives.
class ServiceOverride {
public:
    explicit ServiceOverride(const std::wstring& origin);
    ~ServiceOverride();
    ServiceOverride(const ServiceOverride&) = delete;
    ServiceOverride& operator=(const ServiceOverride&) = delete;
};

// "http://127.0.0.1:<port>" on which nothing listens.
std::wstring closedOrigin();

}  // namespace enginetest
