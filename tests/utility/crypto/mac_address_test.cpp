/*
 * Checks the address list and the digest id built from adapter records, using a scripted source
 * that answers the size query and the fill call from memory. Each test but the last sets the
 * source's fields and passes it to computeMacAddressList, computeMacAddressId or both. The last
 * one leaves the source out, so it can check only the shape of the answer and that both functions
 * agree. Some outputs start with stale content, which proves that results are replaced rather than
 * added to.
 */
#include "utility/crypto/mac_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using Address = std::array<BYTE, 8>;

// A machine whose adapters the test names, answering with GetAdaptersInfo's
// two-call protocol: the size first, then the chain of records.
class FakeAdapterInfoSource : public utility::IAdapterInfoSource {
public:
    std::vector<Address> adapters;
    // Answers instead of the protocol, for the first and second call.
    ULONG sizeAnswer = 0;
    // A separate flag is needed because sizeAnswer's zero is ERROR_SUCCESS, itself an answer that
    // a test wants to give.
    bool overrideSizeAnswer = false;
    ULONG fillAnswer = ERROR_SUCCESS;
    // Reported size instead of the real one (0: the real one).
    ULONG reportedSize = 0;
    mutable int calls = 0;

    ULONG adaptersInfo(IP_ADAPTER_INFO* buffer, ULONG* size) const override
    {
        ++calls;
        const ULONG needed =
            reportedSize != 0 ? reportedSize : static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
        // A null or too small buffer counts as the size query: the needed size is written back and
        // no record is touched.
        if (buffer == nullptr || *size < needed) {
            *size = needed;
            if (overrideSizeAnswer)
                return sizeAnswer;
            // ERROR_BUFFER_OVERFLOW is the normal reply to a size query here, not a failure; the
            // caller is expected to allocate and call again.
            return adapters.empty() ? ERROR_NO_DATA : ERROR_BUFFER_OVERFLOW;
        }
        if (fillAnswer != ERROR_SUCCESS)
            return fillAnswer;
        for (std::size_t i = 0; i < adapters.size(); ++i) {
            IP_ADAPTER_INFO& record = buffer[i];
            // The links point into the caller's own buffer, so the chain is valid only while that
            // buffer lives; the last record ends it with null.
            record.Next = i + 1 < adapters.size() ? &buffer[i + 1] : nullptr;
            record.Index = static_cast<DWORD>(i + 1);
            // The length says six, yet the copy below fills all eight bytes, so a test can set a
            // byte that lies beyond the stated length.
            record.AddressLength = 6;
            std::memcpy(record.Address, adapters[i].data(), adapters[i].size());
        }
        return ERROR_SUCCESS;
    }
};

constexpr Address kFirst = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// Sorts after kFirst as text, because "001A..." comes before "00FF...".
constexpr Address kSecond = {0x00, 0xFF, 0x00, 0x00, 0x00, 0x01};
constexpr Address kZero = {};

// MD5 digests, by Python's hashlib, of "001A2B3C4D5E" and of
// "001A2B3C4D5E|00FF00000001".
constexpr char kFirstDigest[] = "7598b725a578ee13656d280b6520f326";
constexpr char kBothDigest[] = "5e0e830ce20138a571458f1167ccc278";

TEST(MacAddressTest, OneAdapterGivesItsDigestWithoutPrefix)
{
    FakeAdapterInfoSource source;
    source.adapters = {kFirst};
    std::vector<std::wstring> list = {L"stale"};
    ASSERT_TRUE(utility::computeMacAddressList(list, source));
    EXPECT_EQ(list, std::vector<std::wstring>{L"001A2B3C4D5E"});

    std::string id = "stale";
    ASSERT_TRUE(utility::computeMacAddressId(id, source));
    EXPECT_EQ(id, kFirstDigest);
}

TEST(MacAddressTest, TwoAdaptersHashSortedWhateverTheSystemOrder)
{
    // Runs both system orders against one expected digest, so an id that hashed the addresses
    // unsorted would fail for the second order.
    for (const auto& order : {std::vector<Address>{kFirst, kSecond}, std::vector<Address>{kSecond, kFirst}}) {
        FakeAdapterInfoSource source;
        source.adapters = order;
        std::vector<std::wstring> list;
        ASSERT_TRUE(utility::computeMacAddressList(list, source));
        // The list itself keeps the system's order.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0], order[0] == kFirst ? L"001A2B3C4D5E" : L"00FF00000001");

        std::string id;
        ASSERT_TRUE(utility::computeMacAddressId(id, source));
        EXPECT_EQ(id, std::string("2-") + kBothDigest);
    }
}

TEST(MacAddressTest, ZeroAddressesAreSkippedAndEqualOnesKept)
{
    // Only the eighth byte set: the address field is not zero, so the adapter
    // counts, although its six printed bytes are.
    Address tailOnly = {};
    tailOnly[7] = 0x01;
    FakeAdapterInfoSource source;
    source.adapters = {kZero, kFirst, kZero, kFirst, tailOnly};
    std::vector<std::wstring> list;
    ASSERT_TRUE(utility::computeMacAddressList(list, source));
    // Both zero addresses drop out and the repeated kFirst stays twice, so five adapters give
    // three entries.
    EXPECT_EQ(list, (std::vector<std::wstring>{L"001A2B3C4D5E", L"001A2B3C4D5E", L"000000000000"}));

    std::string id;
    ASSERT_TRUE(utility::computeMacAddressId(id, source));
    EXPECT_EQ(id.substr(0, 2), "3-");
    // Two characters of prefix plus 32 hex digits of MD5 make 34.
    EXPECT_EQ(id.size(), 34u);
}

TEST(MacAddressTest, CountPrefixIsLowerCaseHex)
{
    FakeAdapterInfoSource source;
    // Ten distinct addresses, ending in 1 to 10, are the smallest count that tells hex from
    // decimal: the prefix must be "a-", not "10-" or "A-".
    for (BYTE i = 1; i <= 10; ++i)
        source.adapters.push_back(Address{0x02, 0, 0, 0, 0, i});
    std::string id;
    ASSERT_TRUE(utility::computeMacAddressId(id, source));
    EXPECT_EQ(id.substr(0, 2), "a-");
    EXPECT_EQ(id.size(), 34u);
}

TEST(MacAddressTest, NoUsableAdapterGivesFalseAndEmptyResults)
{
    struct Row {
        const char* what;
        std::vector<Address> adapters;
        bool overrideSizeAnswer;
        ULONG sizeAnswer;
        ULONG fillAnswer;
        ULONG reportedSize;
    };
    // In the fourth row the size query returns ERROR_SUCCESS with a size of 0. In the fifth, 8
    // bytes are reported, less than one IP_ADAPTER_INFO, so no record can be read from such a
    // buffer. The sixth reports an overflow again on the second call, as if the list had grown in
    // between.
    const Row rows[] = {
        {"no adapters", {}, false, 0, ERROR_SUCCESS, 0},
        {"only zero addresses", {kZero, kZero}, false, 0, ERROR_SUCCESS, 0},
        {"size query fails", {kFirst}, true, ERROR_NOT_SUPPORTED, ERROR_SUCCESS, 0},
        {"size query succeeds with nothing", {}, true, ERROR_SUCCESS, ERROR_SUCCESS, 0},
        {"size too small for one record", {kFirst}, true, ERROR_BUFFER_OVERFLOW, ERROR_SUCCESS, 8},
        {"second call fails", {kFirst}, false, 0, ERROR_BUFFER_OVERFLOW, 0},
    };
    for (const Row& row : rows) {
        FakeAdapterInfoSource source;
        source.adapters = row.adapters;
        source.overrideSizeAnswer = row.overrideSizeAnswer;
        source.sizeAnswer = row.sizeAnswer;
        source.fillAnswer = row.fillAnswer;
        source.reportedSize = row.reportedSize;
        // The stale entry must be gone after a failure as well, so a caller never mistakes old
        // data for an answer.
        std::vector<std::wstring> list = {L"stale"};
        EXPECT_FALSE(utility::computeMacAddressList(list, source)) << row.what;
        EXPECT_TRUE(list.empty()) << row.what;
        std::string id = "stale";
        EXPECT_FALSE(utility::computeMacAddressId(id, source)) << row.what;
        EXPECT_EQ(id, "") << row.what;
    }
}

TEST(MacAddressTest, SystemListIsWellFormedWhenThereIsOne)
{
    // Wine reports the host's interfaces, which differ from machine to
    // machine: only the shape of the answer can be checked.
    std::vector<std::wstring> list;
    const bool listed = utility::computeMacAddressList(list);
    EXPECT_EQ(listed, !list.empty());
    for (const std::wstring& entry : list) {
        ASSERT_EQ(entry.size(), 12u);
        for (wchar_t c : entry)
            EXPECT_TRUE(std::iswdigit(c) || (c >= L'A' && c <= L'F')) << c;
    }
    std::string id;
    EXPECT_EQ(utility::computeMacAddressId(id), listed);
    EXPECT_EQ(id.empty(), !listed);
}

}  // namespace
