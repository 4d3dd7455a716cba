/*
 * Decides whether a server's reply to a range request may be written into a part. Each row pairs a
 * reply (status, Content-Range text, body length) with the range and total size asked for, and
 * kqMulRangeReplyMatches must accept it only if they agree. Taking a wrong range would put bytes
 * at the wrong place in the package.
 */
#include "downloader/engine/download/kq_mul_range_reply.h"

#include <gtest/gtest.h>

namespace {

struct ReplyRow {
    const char* name;
    // A length of -1 stands for a reply that gave none. A 206 may omit it, since its Content-Range
    // already tells the size; a 200 may not.
    KQMulRangeReply reply;
    // Both ends are inclusive: 100 to 199 is 100 bytes, which is the length an exact reply must
    // declare.
    DWORD first;
    DWORD last;
    DWORD total;
    bool matches;
};

class KQMulRangeReplyCheck : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(KQMulRangeReplyCheck, AcceptsOnlyTheRangeAskedFor)
{
    const ReplyRow& row = GetParam();
    EXPECT_EQ(kqMulRangeReplyMatches(row.reply, row.first, row.last, row.total), row.matches);
}

// Most refused rows are consistent in themselves, so that one difference decides: OtherStart
// declares 200 bytes for 0-199, and ShorterEnd declares 51 for 100-150. HugeNumber has an end too
// large for 64 bits, which must be refused and not wrap into a plausible value.
INSTANTIATE_TEST_SUITE_P(
    Rows, KQMulRangeReplyCheck,
    ::testing::Values(
        ReplyRow{"Exact", {206, "bytes 100-199/1000", 100}, 100, 199, 1000, true},
        ReplyRow{"ExactWithoutLength", {206, "bytes 100-199/1000", -1}, 100, 199, 1000, true},
        ReplyRow{"UpperCaseUnitAndBlanks", {206, " Bytes 100-199/1000 ", 100}, 100, 199, 1000, true},
        ReplyRow{"OtherStart", {206, "bytes 0-199/1000", 200}, 100, 199, 1000, false},
        ReplyRow{"ShorterEnd", {206, "bytes 100-150/1000", 51}, 100, 199, 1000, false},
        ReplyRow{"OtherTotal", {206, "bytes 100-199/1001", 100}, 100, 199, 1000, false},
        ReplyRow{"UnknownTotal", {206, "bytes 100-199/*", 100}, 100, 199, 1000, false},
        ReplyRow{"LengthDisagrees", {206, "bytes 100-199/1000", 99}, 100, 199, 1000, false},
        ReplyRow{"NoContentRange", {206, "", 100}, 100, 199, 1000, false},
        ReplyRow{"Garbage", {206, "bytes 100-199/1000x", 100}, 100, 199, 1000, false},
        ReplyRow{"HugeNumber", {206, "bytes 100-199999999999999999999999/1000", 100}, 100, 199, 1000, false},
        // A server that ignores the range: only right for the whole file.
        ReplyRow{"WholeFileForAPart", {200, "", 1000}, 100, 199, 1000, false},
        ReplyRow{"WholeFileForTheFirstPart", {200, "", 1000}, 0, 199, 1000, false},
        ReplyRow{"WholeFileForTheWholeRange", {200, "", 1000}, 0, 999, 1000, true},
        ReplyRow{"WholeFileOfOtherLength", {200, "", 999}, 0, 999, 1000, false},
        ReplyRow{"WholeFileWithoutLength", {200, "", -1}, 0, 999, 1000, false},
        ReplyRow{"OtherSuccess", {204, "bytes 100-199/1000", 100}, 100, 199, 1000, false}),
    [](const ::testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

}  // namespace
