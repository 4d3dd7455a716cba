/*
 * Builds what one analytics post carries: the JSON array of events, the batch time and a
 * signature. eventObject writes the fixed properties first and then lets the event's filler add
 * its own. The signature covers the time and the event count but not the body, so it must be made
 * from the same time and count that are sent.
 */
#include "downloader/engine/report/kq_report_batch.h"

#include "downloader/engine/report/json_pretty.h"
#include "utility/crypto/md5.h"
#include "utility/system/usystem_guid.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <ctime>

namespace engine {

namespace {

// Shared with the collection service, which checks the signature with it.
constexpr char kSigningPrefix[] = "benzaqai*mgicwffhr=";
constexpr std::size_t kSignatureDigits = 8;
constexpr std::size_t kMinimumDigestDigits = 16;
constexpr long long kSignatureBytesPerEvent = 1024;

JsonValue eventObject(const KQReportEvent& event, const KQReportIdentity& identity,
                      rapidjson::CrtAllocator& allocator)
{
    // A GUID holds only ASCII characters, so the ANSI conversion loses nothing.
    const std::string eventId = utility::ustring::wideToAnsi(utility::usystem::createGuidString());
    JsonValue properties(rapidjson::kObjectType);
    if (!identity.emulatorVersion.empty()) {
        properties.AddMember("voz_version", jsonString(identity.emulatorVersion), allocator);
    }
    properties.AddMember("downloader_version", JsonValue(kDownloaderVersion, allocator), allocator);
    properties.AddMember("voz_mac", jsonString(identity.deviceId), allocator);
    properties.AddMember("device_id", jsonString(identity.deviceId), allocator);
    properties.AddMember("openid", jsonString(identity.openid), allocator);
    // Calling an empty std::function throws, so an event without properties of its own skips this
    // step.
    if (event.filler) {
        event.filler(properties, allocator);
    }

    JsonValue object(rapidjson::kObjectType);
    object.AddMember("appId", 1, allocator);
    object.AddMember("eventId", JsonValue(eventId.c_str(), static_cast<rapidjson::SizeType>(eventId.size()), allocator),
                     allocator);
    object.AddMember("eventKey", jsonString(event.key), allocator);
    object.AddMember("timestamp", JsonValue(static_cast<int64_t>(event.time)), allocator);
    // AddMember moves properties into object and leaves it null, so the filler must have run
    // before this line.
    object.AddMember("properties", properties, allocator);
    return object;
}

}  // namespace

std::string buildReportBatch(const std::list<KQReportEvent>& events, const KQReportIdentity& identity)
{
    rapidjson::CrtAllocator allocator;
    JsonValue batch(rapidjson::kArrayType);
    for (const KQReportEvent& event : events) {
        JsonValue object = eventObject(event, identity, allocator);
        batch.PushBack(object, allocator);
    }
    return writePrettyJson(batch);
}

long long reportBatchTime()
{
    // Second 1700000000 with a tick count of 123456 gives 1700000000456. The last three digits
    // come from the time since system start, not from the clock.
    return static_cast<long long>(::_time64(nullptr)) * 1000 + ::GetTickCount() % 1000;
}

std::string reportSignature(long long batchTime, std::size_t eventCount)
{
    // For the batch time 1700000000456 and 3 events, 17000000004563072 follows the prefix, with no
    // separator between the two numbers.
    const std::string text = kSigningPrefix + std::to_string(batchTime) +
                             std::to_string(static_cast<long long>(eventCount) * kSignatureBytesPerEvent);
    std::string digest;
    // The length test also keeps the start position of substr below from wrapping around.
    if (utility::computeMd5Hex(text.data(), static_cast<long long>(text.size()), digest) != 1 ||
        digest.size() < kMinimumDigestDigits) {
        return std::string();
    }
    return digest.substr(digest.size() - kSignatureDigits);
}

}  // namespace engine
