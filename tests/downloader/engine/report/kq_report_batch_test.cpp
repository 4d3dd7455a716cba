/*
 * Pins down what the reporter posts: a pretty-printed JSON array with one object for each event,
 * built from the event list and the identity. Event ids are new on every build, so the layout test
 * replaces them with a fixed mark, and another test collects them to check that they differ. The
 * remaining tests cover the signature and the time that belong to a batch.
 */
#include "downloader/engine/report/kq_report_batch.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>
#include <string>

namespace {

using engine::KQReportIdentity;

// Without a filler the event carries just the fixed properties.
KQReportEvent event(const wchar_t* key, long long time, KQReportEvent::Filler filler = {})
{
    KQReportEvent result;
    result.key = key;
    result.time = time;
    result.filler = std::move(filler);
    return result;
}

// Relies on the pretty layout with one space after the colon. Group 1 is the id itself.
const std::regex kEventId("\"eventId\": \"([^\"]*)\"");

// The batch with every event id replaced by "<id>"; the ids go to `ids`.
std::string withoutIds(const std::string& batch, std::vector<std::string>* ids = nullptr)
{
    // A default-constructed iterator marks the end of the matches; (*it)[1] is the text captured
    // by group 1.
    for (std::sregex_iterator it(batch.begin(), batch.end(), kEventId), end; it != end; ++it) {
        if (ids != nullptr) {
            ids->push_back((*it)[1]);
        }
    }
    return std::regex_replace(batch, kEventId, "\"eventId\": \"<id>\"");
}

TEST(ReportBatch, LayoutIsPrettyWithFixedMembersThenTheFillers)
{
    std::list<KQReportEvent> events;
    events.push_back(event(L"start_download", 1765530000000));
    // The filler adds to the properties object after the fixed members are in, so target and count
    // come last in the expected text.
    events.push_back(event(L"downloader_jump", 1765530001000, [](JsonValue& properties, rapidjson::CrtAllocator& a) {
        properties.AddMember("target", "site", a);
        properties.AddMember("count", 3, a);
    }));
    // The order is version, device id, open id. The device id is written twice, as voz_mac and as
    // device_id.
    const KQReportIdentity identity{L"9.1.0", L"DEV-1", L"42"};
    EXPECT_EQ("[\n"
              "    {\n"
              "        \"appId\": 1,\n"
              "        \"eventId\": \"<id>\",\n"
              "        \"eventKey\": \"start_download\",\n"
              "        \"timestamp\": 1765530000000,\n"
              "        \"properties\": {\n"
              "            \"voz_version\": \"9.1.0\",\n"
              "            \"downloader_version\": \"25.08.05\",\n"
              "            \"voz_mac\": \"DEV-1\",\n"
              "            \"device_id\": \"DEV-1\",\n"
              "            \"openid\": \"42\"\n"
              "        }\n"
              "    },\n"
              "    {\n"
              "        \"appId\": 1,\n"
              "        \"eventId\": \"<id>\",\n"
              "        \"eventKey\": \"downloader_jump\",\n"
              "        \"timestamp\": 1765530001000,\n"
              "        \"properties\": {\n"
              "            \"voz_version\": \"9.1.0\",\n"
              "            \"downloader_version\": \"25.08.05\",\n"
              "            \"voz_mac\": \"DEV-1\",\n"
              "            \"device_id\": \"DEV-1\",\n"
              "            \"openid\": \"42\",\n"
              "            \"target\": \"site\",\n"
              "            \"count\": 3\n"
              "        }\n"
              "    }\n"
              "]",
              withoutIds(engine::buildReportBatch(events, identity)));
}

TEST(ReportBatch, EmptyVersionLeavesVozVersionOut)
{
    std::list<KQReportEvent> events;
    events.push_back(event(L"user_cancel", 1000));
    const std::string batch = engine::buildReportBatch(events, KQReportIdentity{L"", L"D", L""});
    EXPECT_EQ(std::string::npos, batch.find("voz_version"));
    // Only an empty version is left out; an empty open id is still written as "". With the version
    // gone, downloader_version directly follows the opening brace.
    EXPECT_NE(std::string::npos, batch.find("\"properties\": {\n"
                                            "            \"downloader_version\": \"25.08.05\",\n"
                                            "            \"voz_mac\": \"D\",\n"
                                            "            \"device_id\": \"D\",\n"
                                            "            \"openid\": \"\"\n"))
        << batch;
}

TEST(ReportBatch, TextsAreUtf8)
{
    std::list<KQReportEvent> events;
    events.push_back(event(L"caf\u00e9", 1000));
    // The wide texts must come out as UTF-8 bytes: U+00E9 becomes c3 a9, and U+65E5 becomes e6 97
    // a5.
    const std::string batch = engine::buildReportBatch(events, KQReportIdentity{L"\u65e5", L"d", L"o"});
    EXPECT_NE(std::string::npos, batch.find("\"eventKey\": \"caf\xc3\xa9\"")) << batch;
    EXPECT_NE(std::string::npos, batch.find("\"voz_version\": \"\xe6\x97\xa5\"")) << batch;
}

TEST(ReportBatch, EveryEventGetsAFreshGuidText)
{
    // Five copies of one event, so nothing in the events themselves could make their ids differ.
    std::list<KQReportEvent> events(5, event(L"k", 1000));
    std::vector<std::string> ids;
    withoutIds(engine::buildReportBatch(events, {}), &ids);
    // The same list is built again. Two builds of five events must give ten different ids, which
    // shows that an id is made at build time and not kept with the event.
    withoutIds(engine::buildReportBatch(events, {}), &ids);
    ASSERT_EQ(10u, ids.size());
    EXPECT_EQ(10u, std::set<std::string>(ids.begin(), ids.end()).size());
    for (const std::string& id : ids) {
        // 32 hex digits and 4 hyphens make 36 characters, so the GUID has no braces around it.
        EXPECT_EQ(36u, id.size()) << id;
    }
}

TEST(ReportBatch, NoEventsIsAnEmptyArray)
{
    // An empty array has no line break inside, even in the pretty layout.
    EXPECT_EQ("[]", engine::buildReportBatch({}, {}));
}

struct SignatureRow {
    // Milliseconds, the same unit as the value reportBatchTime() returns.
    long long batchTime;
    std::size_t events;
    const char* signature;  // computed independently (Python hashlib)
};

class ReportSignature : public ::testing::TestWithParam<SignatureRow> {};

TEST_P(ReportSignature, IsTheDigestTailOfPrefixTimeAndCount)
{
    EXPECT_EQ(GetParam().signature, engine::reportSignature(GetParam().batchTime, GetParam().events));
}

// The first two rows share a time and differ only in the event count, so they show that the count
// goes into the digest. The result is 8 hex digits.
INSTANTIATE_TEST_SUITE_P(Vectors, ReportSignature,
                         ::testing::Values(SignatureRow{1765530000123, 3, "b0285793"},
                                           SignatureRow{1765530000123, 0, "570818e3"},
                                           SignatureRow{1, 1, "ad870cfa"}));

TEST(ReportBatchTime, IsTheCurrentSecondPlusTickMilliseconds)
{
    // Whole seconds times 1000, so this is never later than the batch time taken next.
    const long long before = static_cast<long long>(::_time64(nullptr)) * 1000;
    const long long time = engine::reportBatchTime();
    const long long after = static_cast<long long>(::_time64(nullptr)) * 1000;
    EXPECT_GE(time, before);
    // The millisecond part comes from the tick counter, not the clock, and adds 0 to 999. If the
    // second is 100, the time lies between 100000 and 100999, which is below 100000 + 1000.
    EXPECT_LT(time, after + 1000);
}

}  // namespace
