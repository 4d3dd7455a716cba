#pragma once

#include "downloader/engine/report/kq_report_event.h"

#include <cstddef>
#include <list>
#include <string>

// The request body and headers of one analytics batch.
namespace engine {

// Sent with every event's fixed properties.
struct KQReportIdentity {
    std::wstring emulatorVersion;  // "voz_version", left out when empty
    std::wstring deviceId;         // "voz_mac" and "device_id"
    std::wstring openid;
};

constexpr char kDownloaderVersion[] = "25.08.05";

// The batch as JSON text (pretty, four blanks per level): one object per
// event in order, each with a fresh event id; each filler is called once,
// after the fixed properties. "[]" for no events.
std::string buildReportBatch(const std::list<KQReportEvent>& events, const KQReportIdentity& identity);

// The batch time in milliseconds: the calendar second x 1000 plus the tick
// count's milliseconds, so that two batches in one second differ.
long long reportBatchTime();

// The "signature" header value: the last 8 digits of the lower-case MD5 of
// the service's signing prefix + batch time + (event count x 1024), all in
// decimal; empty when no digest of at least 16 digits can be made.
std::string reportSignature(long long batchTime, std::size_t eventCount);

}  // namespace engine
