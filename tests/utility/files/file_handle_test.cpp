/*
 * Checks a file wrapper against real files in a scratch folder: creating, reading, overwriting,
 * appending, sharing and releasing. Most tests write through one handle and then look at the bytes
 * on disk by other means. Because an open writer keeps readers out, handles are closed, by a call
 * or by the end of a block, before the content is read back. One test uses a named pipe to get a
 * write that Windows completes only in part.
 */
#include "utility/files/file_handle.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::readFileBytes;
using testsupport::ScratchFolder;
using testsupport::writeFileBytes;
using utility::ufile::FileHandle;

class FileHandleTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

bool writeText(FileHandle& file, const std::string& text)
{
    return file.write(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Shrinks the buffer to the count that read returns, so the end of the file shows as a shorter or
// empty string.
std::string readText(FileHandle& file, std::uint32_t count)
{
    std::string buffer(count, '\0');
    buffer.resize(file.read(&buffer[0], count));
    return buffer;
}

TEST_F(FileHandleTest, CreatedFileReadsBackWithItsSize)
{
    const std::wstring path = folder_.pathOf(L"data.bin");
    // The length of 11 is given because the text holds a zero byte, at which the constructor would
    // otherwise stop. Together with the 5000 letters the file has 5011 bytes.
    const std::string content = std::string("binary\0data", 11) + std::string(5000, 'z');
    {
        // The block ends the writer's life here; openRead below would be refused while it was
        // still open.
        FileHandle file;
        ASSERT_TRUE(file.create(path));
        EXPECT_TRUE(writeText(file, content));
    }
    FileHandle file;
    ASSERT_TRUE(file.openRead(path));
    EXPECT_EQ(file.size(), content.size());
    // Asks for more than the file has and gets just the 5011 bytes; the next read starts at the
    // end and gets nothing.
    EXPECT_EQ(readText(file, 10000), content);
    EXPECT_EQ(readText(file, 1), "");
}

TEST_F(FileHandleTest, CreateEmptiesExistingFile)
{
    const std::wstring path = folder_.pathOf(L"data.bin");
    ASSERT_TRUE(writeFileBytes(path, "old content"));
    {
        FileHandle file;
        ASSERT_TRUE(file.create(path));
    }
    EXPECT_EQ(readFileBytes(path), "");
}

struct OpenWriteCase {
    const char* name;
    bool fileExists;
    bool openAlways;
    bool expectOpened;
};

TEST_F(FileHandleTest, OpenWriteCreatesMissingFileOnlyWhenAskedAndKeepsContent)
{
    const OpenWriteCase cases[] = {
        {"missing, must exist", false, false, false},
        {"missing, open always", false, true, true},
        {"existing, must exist", true, false, true},
        {"existing, open always", true, true, true},
    };
    for (const OpenWriteCase& row : cases) {
        SCOPED_TRACE(row.name);
        // All rows use the same path, so the file left by the row before is deleted first. On the
        // first row there is nothing to delete, and the result is not checked.
        const std::wstring path = folder_.pathOf(L"target.bin");
        ::DeleteFileW(path.c_str());
        if (row.fileExists) {
            ASSERT_TRUE(writeFileBytes(path, "kept"));
        }
        FileHandle file;
        EXPECT_EQ(file.openWrite(path, row.openAlways), row.expectOpened);
        EXPECT_EQ(file.isOpen(), row.expectOpened);
        // Also runs after a failed open, where there is nothing to close.
        file.close();
        EXPECT_EQ(::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, row.expectOpened);
        if (row.fileExists) {
            EXPECT_EQ(readFileBytes(path), "kept");
        }
    }
}

TEST_F(FileHandleTest, SeekToEndAppendsWhereWriteWouldOverwrite)
{
    const std::wstring path = folder_.pathOf(L"log.txt");
    ASSERT_TRUE(writeFileBytes(path, "abcdef"));
    FileHandle file;
    ASSERT_TRUE(file.openWrite(path, false));
    // An opened file starts at position 0, so "XY" replaces "ab" and the rest stays. After
    // seekToEnd the next two letters are added behind "f".
    ASSERT_TRUE(writeText(file, "XY"));
    file.seekToEnd();
    ASSERT_TRUE(writeText(file, "gh"));
    file.close();
    EXPECT_EQ(readFileBytes(path), "XYcdefgh");
}

TEST_F(FileHandleTest, WritersShareWithWritersAndReadersOnlyWithReaders)
{
    const std::wstring path = folder_.pathOf(L"shared.bin");
    {
        // The writer and its companion must be gone before a reader can open the file, hence the
        // block. Afterwards the roles are swapped, and an open reader keeps the writer out.
        FileHandle writer;
        ASSERT_TRUE(writer.create(path));
        FileHandle otherWriter;
        EXPECT_TRUE(otherWriter.openWrite(path, false));
        FileHandle reader;
        EXPECT_FALSE(reader.openRead(path));
    }
    FileHandle reader;
    ASSERT_TRUE(reader.openRead(path));
    FileHandle otherReader;
    EXPECT_TRUE(otherReader.openRead(path));
    FileHandle writer;
    EXPECT_FALSE(writer.openWrite(path, false));
}

TEST_F(FileHandleTest, OpenReadFailsForMissingAndOversizedFiles)
{
    const std::wstring big = folder_.pathOf(L"big.bin");
    // 4 GiB + 10 bytes: the low 32 bits of this size are just 10, so a check that looked only at
    // them would take the file for a tiny one. Being sparse, it needs hardly any disk space.
    ASSERT_TRUE(testsupport::makeSparseFile(big, 0x100000000ull + 10));
    FileHandle file;
    EXPECT_FALSE(file.openRead(folder_.pathOf(L"missing.bin")));
    EXPECT_FALSE(file.isOpen());
    // The failed open must leave the object closed, with size 0, not holding a handle to a file it
    // refused.
    EXPECT_FALSE(file.openRead(big));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), 0u);
}

TEST_F(FileHandleTest, WriteThroughReadOnlyOpenFails)
{
    const std::wstring path = folder_.pathOf(L"data.bin");
    ASSERT_TRUE(writeFileBytes(path, "data"));
    FileHandle file;
    ASSERT_TRUE(file.openRead(path));
    EXPECT_FALSE(writeText(file, "more"));
    file.close();
    EXPECT_EQ(readFileBytes(path), "data");
}

// A non-blocking pipe takes only what fits in its buffer and reports success
// for the part it took: a real write that succeeds short.
TEST_F(FileHandleTest, ShortWriteIsFailure)
{
    // The process ID keeps test runs at the same time from meeting on one pipe name.
    const std::wstring pipeName =
        L"\\\\.\\pipe\\vantor-short-write-" + std::to_wstring(::GetCurrentProcessId());
    // Must stay open for the whole test, since the client's end is of no use without it. The
    // buffers are only 64 bytes, and nothing ever reads from them.
    const utility::ScopedFileHandle server(::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX,
                                                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                                              64, 64, 0, nullptr));
    ASSERT_TRUE(server);
    FileHandle client;
    ASSERT_TRUE(client.openWrite(pipeName, false));
    // In waiting mode the write below would block for good, because no one empties the pipe.
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    ASSERT_TRUE(::SetNamedPipeHandleState(client.nativeHandle(), &mode, nullptr, nullptr));

    // 1 MiB, far more than the pipe can take, so the write can't be complete.
    const std::string large(1 << 20, 'p');
    EXPECT_FALSE(writeText(client, large));
}

// Each call has to do nothing on an object that was never opened, including seekToEnd and close,
// which return no result to check.
TEST_F(FileHandleTest, ClosedHandleNeitherReadsNorWrites)
{
    FileHandle file;
    char byte = 0;
    EXPECT_EQ(file.read(&byte, 1), 0u);
    EXPECT_FALSE(file.write(&byte, 1));
    file.seekToEnd();
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.nativeHandle(), INVALID_HANDLE_VALUE);
}

TEST_F(FileHandleTest, CloseAndDestructionReleaseFile)
{
    const std::wstring path = folder_.pathOf(L"data.bin");
    {
        FileHandle file;
        ASSERT_TRUE(file.create(path));
        // Deleting fails while the handle is open, so it serves as the test for whether the file
        // has been released.
        EXPECT_FALSE(::DeleteFileW(path.c_str()));
        file.close();
        EXPECT_TRUE(::DeleteFileW(path.c_str()));
        // The same object can be used again after close. This time the file is left open, so that
        // only the destructor can release it.
        ASSERT_TRUE(file.create(path));
    }
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

}  // namespace
