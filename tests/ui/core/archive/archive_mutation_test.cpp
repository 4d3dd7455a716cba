// A seeded mutation run over small archives: every mutated archive returns 0
// or one of the result codes, and never crashes, hangs or hands over a file
// whose bytes do not match the CRC the archive stores for it.
#include "tests/ui/core/support/skin_archive_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using skin_test::Bytes;

constexpr int kMutationsPerArchive = 2500;

void mutate(Bytes& bytes, std::mt19937& rng)
{
    auto pick = [&rng](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(rng); };
    const int kinds = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int k = 0; k < kinds && !bytes.empty(); ++k) {
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0:  // one flipped bit
            bytes[pick(bytes.size())] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1:  // one random byte
            bytes[pick(bytes.size())] = static_cast<unsigned char>(rng());
            break;
        case 2:  // cut
            bytes.resize(pick(bytes.size()));
            break;
        case 3: {  // an extreme 32-bit value, as a lying size would be
            const size_t at = pick(bytes.size());
            const unsigned char fill = (rng() & 1) ? 0xFF : 0x00;
            for (size_t i = at; i < at + 4 && i < bytes.size(); ++i) {
                bytes[i] = fill;
            }
            break;
        }
        case 4:  // inserted bytes
            bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size())), rng() % 8 + 1,
                         static_cast<unsigned char>(rng()));
            break;
        default:  // removed bytes
        {
            const size_t at = pick(bytes.size());
            bytes.erase(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(std::min(bytes.size(), at + rng() % 8 + 1)));
            break;
        }
        }
    }
}

bool isResultCode(int result)
{
    return result == 0 || (result >= 1000 && result <= 1014);
}

class ArchiveMutations : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ArchiveMutations, EndWithAResultCodeAndNeverCrash)
{
    const Bytes original = skin_test::readWholeFile(skin_test::archivePath(GetParam()));
    ASSERT_FALSE(original.empty());
    const auto sources = skin_test::treeFilesWithData(L"small");
    std::mt19937 rng(20261212);
    int failures = 0;
    int intact = 0;
    for (int i = 0; i < kMutationsPerArchive; ++i) {
        Bytes archive = original;
        mutate(archive, rng);
        // Half of them with the header CRCs matching again, so that mutated
        // headers get parsed instead of refused at once.
        if (i % 2 == 0 && archive.size() >= 32) {
            skin_test::resealHeader(archive);
        }
        const skin_test::Extraction extraction = skin_test::extractRecorded(archive);
        ASSERT_TRUE(isResultCode(extraction.result)) << "mutation " << i << ": " << extraction.result;
        failures += extraction.result != 0;
        for (const auto& file : extraction.files) {
            const auto source = sources.find(file.path);
            // A mutated name may arrive; a known name must carry its bytes.
            if (source != sources.end() && file.bytes != skin_test::readWholeFile(source->second)) {
                ADD_FAILURE() << "mutation " << i << " delivered changed bytes";
            }
            intact += source != sources.end();
        }
    }
    // The run reaches both ends: most mutations fail, some still extract.
    EXPECT_GT(failures, kMutationsPerArchive / 2);
    EXPECT_GT(intact, 0);
}

INSTANTIATE_TEST_SUITE_P(SmallArchives, ArchiveMutations,
                         ::testing::Values(L"small", L"small_plain_header", L"small_bcj2_plain_header"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             const std::wstring name = info.param;
                             return std::string(name.begin(), name.end());
                         });

}  // namespace
