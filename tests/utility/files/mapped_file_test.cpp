/*
 * Maps files from a scratch folder into memory and compares the view with the bytes written. The
 * tests also pin the state without a view, a null pointer and a size of 0, which holds after a
 * failed open, after close and for an empty file that opened well. Whether the mapping still holds
 * its file is judged from outside, by trying to delete that file.
 */
#include "utility/files/mapped_file.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ScratchFolder;
using testsupport::writeFileBytes;
using utility::ufile::MappedFile;

class MappedFileTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

std::string viewBytes(const MappedFile& file)
{
    // The length is passed along because the bytes may include zeros. The file must have a view,
    // as data() is null without one.
    return std::string(static_cast<const char*>(file.data()), file.size());
}

// Deleting needs every handle to the file gone (none shares deletion).
bool canDelete(const std::wstring& path)
{
    // A successful probe really deletes the file, so a test that needs the path afterwards has to
    // write it again.
    return ::DeleteFileW(path.c_str()) != FALSE;
}

TEST_F(MappedFileTest, MapsWholeFile)
{
    std::string content(100000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Only the low byte is kept, so index 37 gives 259 and stores 3. The pattern runs through
        // all 256 byte values before it repeats.
        content[i] = static_cast<char>(i * 7);
    }
    const std::wstring path = folder_.pathOf(L"data.bin");
    ASSERT_TRUE(writeFileBytes(path, content));

    MappedFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_NE(file.data(), nullptr);
    EXPECT_EQ(file.size(), content.size());
    EXPECT_EQ(viewBytes(file), content);
}

TEST_F(MappedFileTest, EmptyFileOpensWithoutView)
{
    const std::wstring path = folder_.pathOf(L"empty.bin");
    ASSERT_TRUE(writeFileBytes(path, ""));
    MappedFile file;
    EXPECT_TRUE(file.open(path));
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.size(), 0u);
}

TEST_F(MappedFileTest, MissingFileFails)
{
    MappedFile file;
    EXPECT_FALSE(file.open(folder_.pathOf(L"missing.bin")));
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.size(), 0u);
}

TEST_F(MappedFileTest, FileOf4GiBOrMoreIsRefusedRatherThanTruncated)
{
    const std::wstring path = folder_.pathOf(L"big.bin");
    // Cut to 32 bits, this size would be 10, and a mapping of ten bytes would look like success.
    ASSERT_TRUE(testsupport::makeSparseFile(path, 0x100000000ull + 10));
    MappedFile file;
    EXPECT_FALSE(file.open(path));
    EXPECT_EQ(file.data(), nullptr);
    EXPECT_EQ(file.size(), 0u);
    EXPECT_TRUE(canDelete(path));
}

TEST_F(MappedFileTest, CloseAndDestructionReleaseFile)
{
    const std::wstring path = folder_.pathOf(L"data.bin");
    ASSERT_TRUE(writeFileBytes(path, "mapped"));
    {
        MappedFile file;
        ASSERT_TRUE(file.open(path));
        EXPECT_FALSE(canDelete(path));
        file.close();
        EXPECT_EQ(file.data(), nullptr);
        EXPECT_EQ(file.size(), 0u);
        // Closing twice must do no harm.
        file.close();
        EXPECT_TRUE(canDelete(path));

        ASSERT_TRUE(writeFileBytes(path, "mapped again"));
        // Left open on purpose, so that the destructor has to release the file at the end of the
        // block.
        ASSERT_TRUE(file.open(path));
    }
    EXPECT_TRUE(canDelete(path));
}

TEST_F(MappedFileTest, ReopeningReplacesEarlierFile)
{
    const std::wstring first = folder_.pathOf(L"first.bin");
    const std::wstring second = folder_.pathOf(L"second.bin");
    ASSERT_TRUE(writeFileBytes(first, "first"));
    ASSERT_TRUE(writeFileBytes(second, "second!"));
    MappedFile file;
    ASSERT_TRUE(file.open(first));
    ASSERT_TRUE(file.open(second));
    EXPECT_EQ(viewBytes(file), "second!");
    // The second open must let go of the first file, not just point the view elsewhere.
    EXPECT_TRUE(canDelete(first));
}

}  // namespace
