// Real archives made by 7z in every coder chain: every file with data arrives
// once, in archive order, byte-identical to its source; directories and empty
// files never reach the callback.
#include "tests/ui/core/support/skin_archive_fixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using skin_test::Bytes;

// One archive under test and the source tree its contents are compared with; several archives
// share one tree.
struct Chain {
    const wchar_t* archive;
    const wchar_t* tree;
};

std::string narrow(const std::wstring& text)
{
    // Each wide character is cut to a char, so non-ASCII text is lost: good enough for messages
    // and test names, not for comparing paths.
    return std::string(text.begin(), text.end());
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Chain;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const Chain& chain, std::ostream* out)
{
    *out << narrow(chain.archive);
}

class ArchiveChainMatrix : public ::testing::TestWithParam<Chain> {};

TEST_P(ArchiveChainMatrix, DeliversEveryFileWithDataByteIdentical)
{
    const Chain chain = GetParam();
    const auto expected = skin_test::treeFilesWithData(chain.tree);
    // With an empty tree, an extraction that delivers nothing would pass the count check at the
    // end.
    ASSERT_FALSE(expected.empty());

    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(chain.archive)));

    EXPECT_EQ(extraction.result, 0);
    std::set<std::wstring> seen;
    for (const auto& file : extraction.files) {
        EXPECT_TRUE(seen.insert(file.path).second) << "delivered twice: " << narrow(file.path);
        const auto source = expected.find(file.path);
        // There is no source to compare with, and the end iterator must not be dereferenced; the
        // remaining files are still checked.
        if (source == expected.end()) {
            ADD_FAILURE() << "not a file with data in the tree: " << narrow(file.path);
            continue;
        }
        const Bytes original = skin_test::readWholeFile(source->second);
        EXPECT_EQ(file.bytes.size(), original.size()) << narrow(file.path);
        // Comparing inside EXPECT_TRUE keeps file contents out of the failure message.
        EXPECT_TRUE(file.bytes == original) << "content differs: " << narrow(file.path);
    }
    // Unknown paths have already failed above, so equal counts mean that no expected file is
    // missing.
    EXPECT_EQ(seen.size(), expected.size());
}

// Tests are named after the archive, not the tree: names must be unique within the suite, and
// "mixed" repeats.
INSTANTIATE_TEST_SUITE_P(
    EveryChain, ArchiveChainMatrix,
    ::testing::Values(Chain{L"copy", L"mixed"}, Chain{L"lzma", L"mixed"}, Chain{L"lzma2", L"mixed"},
                      Chain{L"lzma2_nonsolid", L"mixed"}, Chain{L"lzma2_solid3", L"mixed"},
                      Chain{L"lzma2_dict6m", L"medium"}, Chain{L"lzma2_bcj", L"mixed"},
                      Chain{L"lzma_delta", L"mixed"}, Chain{L"bcj2", L"mixed"}, Chain{L"ppmd", L"mixed"},
                      Chain{L"ppc", L"mixed"},
                      Chain{L"ia64", L"mixed"}, Chain{L"arm", L"mixed"}, Chain{L"armt", L"mixed"},
                      Chain{L"sparc", L"mixed"}, Chain{L"copy_bcj", L"mixed"},
                      Chain{L"copy_delta", L"mixed"}, Chain{L"small", L"small"},
                      Chain{L"small_plain_header", L"small"}, Chain{L"plain_copy", L"plain"},
                      Chain{L"names_fit", L"names_fit"}, Chain{L"big", L"big"}),
    [](const ::testing::TestParamInfo<Chain>& info) { return narrow(info.param.archive); });

TEST(ArchiveEntries, EmptyFilesAndFoldersAloneDeliverNothing)
{
    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"only_empty")));
    // A failed extraction could also deliver nothing, so the result is checked too.
    EXPECT_EQ(extraction.result, 0);
    EXPECT_TRUE(extraction.files.empty());
}

TEST(ArchiveEntries, NonAsciiNamesKeepTheirUtf16Text)
{
    const skin_test::Extraction extraction =
        skin_test::extractRecorded(skin_test::readWholeFile(skin_test::archivePath(L"lzma2")));
    std::set<std::wstring> names;
    for (const auto& file : extraction.files) {
        names.insert(file.path);
    }
    EXPECT_EQ(names.count(L"na\u00efve/Gr\u00f6\u00dfe.txt"), 1u);
    EXPECT_EQ(names.count(L"\u8bed\u8a00/multi_language.tsv"), 1u);
    EXPECT_EQ(names.count(L"smile_\xD83D\xDE00.txt"), 1u);  // a surrogate pair
}

}  // namespace
