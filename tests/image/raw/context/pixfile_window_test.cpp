#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image/raw/context/pixfile_window.h"
#include "image/stream/pix_io_file.h"
#include "image/stream/pix_mem_file.h"
#include "raw/support/counted_pix_file.h"
#include "support/mem_stream.h"
#include "support/temp_path.h"

namespace raw_window_test {

using raw::PixFileWindow;

constexpr int64_t kPage = static_cast<int64_t>(PixFileWindow::kPageBytes);
// Past the pages the window keeps, so that two of its pages share a place.
constexpr int64_t kFileBytes = PixFileWindow::kPages * kPage + 2 * kPage + 1234;
// A line that crosses the first page's end, and a number.
constexpr int64_t kLineAt = kPage - 3;
constexpr int64_t kNumberAt = 3 * kPage - 2;

std::string content()
{
    std::string bytes(static_cast<size_t>(kFileBytes), '\0');
    uint32_t noise = 1;
    for (char& byte : bytes) {
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<char>(noise >> 24);
    }
    bytes.replace(static_cast<size_t>(kLineAt), 20, "-4711 a line\nnext\n..");
    bytes.replace(static_cast<size_t>(kNumberAt), 7, "  815 x");
    return bytes;
}

enum class Op { Read, Seek, GetByte, ReadLine, Scan, Write, Tell, Error };

struct Step {
    Op op;
    int64_t a = 0;  // Read: item size; Seek: offset; ReadLine: size
    int64_t b = 0;  // Read: item count; Seek: origin
    std::string text = {};  // Write
};

Step read(int64_t itemSize, int64_t count)
{
    return {Op::Read, itemSize, count};
}
Step seek(int64_t offset, int origin)
{
    return {Op::Seek, offset, origin};
}
Step getByte()
{
    return {Op::GetByte};
}
Step line(int64_t size)
{
    return {Op::ReadLine, size};
}
Step scan()
{
    return {Op::Scan};
}
Step write(const std::string& text)
{
    return {Op::Write, 0, 0, text};
}
Step tell()
{
    return {Op::Tell};
}
Step error()
{
    return {Op::Error};
}

// One step on a file: its answer, the bytes it gave, and where the file then
// stands.
std::string run(PixFile& file, const Step& step)
{
    std::ostringstream out;
    switch (step.op) {
    case Op::Read: {
        std::string bytes(static_cast<size_t>(step.a * step.b), '\0');
        const size_t items = file.ReadBlock(bytes.data(), static_cast<size_t>(step.a), static_cast<size_t>(step.b));
        out << "items " << items << " bytes " << testing::PrintToString(bytes.substr(0, items * step.a));
        break;
    }
    case Op::Seek:
        out << "seek " << file.SeekTo(static_cast<int32_t>(step.a), static_cast<int>(step.b));
        break;
    case Op::GetByte:
        out << "byte " << file.GetByte();
        break;
    case Op::ReadLine: {
        std::string buffer(static_cast<size_t>(step.a), 'z');
        const char* got = file.ReadLine(buffer.data(), static_cast<int>(step.a));
        out << "line " << (got == nullptr ? "none" : testing::PrintToString(std::string(got)));
        break;
    }
    case Op::Scan: {
        int value = -1;
        out << "scan " << file.ScanValue("%d", &value) << " value " << value;
        break;
    }
    case Op::Write:
        out << "written " << file.WriteBlock(step.text.data(), 1, step.text.size());
        break;
    case Op::Tell:
        break;
    case Op::Error:
        out << "error " << file.HasError();
        break;
    }
    out << " at " << file.Position() << " end " << file.AtEnd();
    return out.str();
}

// The same bytes as a file on disk or in memory.
class TestFile {
public:
    virtual ~TestFile() = default;
    virtual PixFile& file() = 0;
    // The whole content, read again from the start.
    std::string bytes()
    {
        std::string all(static_cast<size_t>(kFileBytes + 100), '\0');
        file().SeekTo(0, PixFile::kFromStart);
        all.resize(file().ReadBlock(all.data(), 1, all.size()));
        return all;
    }
};

class MemoryFile : public TestFile {
public:
    explicit MemoryFile(const std::string& bytes) { image_test::fillStream(stream_, bytes); }
    PixFile& file() override { return stream_; }

private:
    PixMemFile stream_;
};

class DiskFile : public TestFile {
public:
    explicit DiskFile(const std::string& bytes)
    {
        image_test::writeWholeFile(path_.str(), bytes);
        handle_.reset(_wfopen(path_.c_str(), L"r+b"));
        stream_ = std::make_unique<PixIOFile>(handle_.get());
    }
    PixFile& file() override { return *stream_; }

private:
    image_test::TempPath path_;
    ScopedStdioFile handle_;
    std::unique_ptr<PixIOFile> stream_;
};

struct Kind {
    const char* name;
    std::unique_ptr<TestFile> (*make)(const std::string& bytes);
};

const Kind kKinds[] = {
    {"in memory", [](const std::string& b) -> std::unique_ptr<TestFile> { return std::make_unique<MemoryFile>(b); }},
    {"on disk", [](const std::string& b) -> std::unique_ptr<TestFile> { return std::make_unique<DiskFile>(b); }},
};

// Every operation through the window answers as the file itself does, and
// the window hands the file back where the file alone would stand.
TEST(RawPixFileWindow, AnswersAsTheFileItselfDoes)
{
    struct Row {
        const char* name;
        std::vector<Step> before;  // on the file, before the window is made
        std::vector<Step> steps;
    };
    const int32_t P = static_cast<int32_t>(kPage);
    const int32_t S = static_cast<int32_t>(kFileBytes);
    // A page that shares its place in the window with the first.
    const int32_t F = static_cast<int32_t>(PixFileWindow::kPages * kPage);
    const Row rows[] = {
        {"reads within and across page edges",
         {},
         {seek(P - 5, 0), read(1, 10), read(4, 3), getByte(), read(2, 1), seek(-20, 1), read(1, 40), seek(2 * P - 1, 0),
          getByte(), getByte(), tell()}},
        {"reads up to the end and past it",
         {},
         {seek(-7, 2), read(4, 2), getByte(), read(1, 1), seek(0, 1), getByte(), seek(-1, 2), getByte(), getByte(),
          seek(S - 4, 0), read(1, 4), tell(), read(1, 1)}},
        {"seeks past the end", {}, {seek(S + 100, 0), read(1, 4), getByte(), seek(-150, 1), read(1, 8), seek(S, 0),
                                    read(1, 1), seek(2 * S, 0), tell(), seek(-S, 1), read(1, 3)}},
        // Each after a seek within the file: one that fails after a read
        // leaves the C runtime at the end of its read-ahead, not where it was.
        {"seeks before the start",
         {},
         {seek(-10, 0), read(1, 3), seek(5, 0), seek(-100, 1), read(1, 2), seek(9, 0), seek(-(S + 10), 2),
          read(1, 2)}},
        {"lines and values where the window stands",
         {},
         {seek(kLineAt - 2, 0), read(1, 2), line(64), read(1, 3), line(3), getByte(), seek(kNumberAt, 0), scan(),
          getByte(), seek(-4, 1), read(1, 8)}},
        {"lines at the end", {}, {seek(-3, 2), read(1, 10), line(16), seek(-5, 2), line(16), getByte(), tell()}},
        {"pages the window keeps in one place",
         {},
         {read(1, 16), seek(F + 10, 0), read(1, 16), seek(5, 0), read(1, 16), seek(F + 20, 0), getByte(),
          seek(F - 2, 0), read(1, 4)}},
        {"reads larger than a page",
         {},
         {seek(100, 0), read(1, 3 * P), read(1, 5), seek(-2 * P, 2), read(2, P + 1), getByte(), seek(10, 0),
          read(P + 1, 1), seek(-P, 2), read(1, P + 1), read(1, 1)}},
        {"writes among reads",
         {},
         {seek(50, 0), read(1, 10), seek(40, 0), write("written"), seek(38, 0), read(1, 12), seek(-2, 2),
          write("tail past the end"), seek(-30, 2), read(1, 40)}},
        {"reads of nothing", {}, {read(0, 5), read(1, 0), seek(0, 2), read(0, 5), read(1, 0), read(1, 1), read(0, 1)}},
        {"made at the end, its end reached",
         {seek(S - 2, 0), read(1, 5)},
         {tell(), getByte(), seek(-1, 1), getByte(), read(1, 1)}},
        {"made in the middle", {seek(P + 3, 0)}, {read(1, 4), seek(-8, 1), read(1, 4)}},
        {"handed back at its end", {}, {seek(-1, 2), read(1, 4)}},
        // A file in memory is in error while it stands past its end.
        {"errors where the window stands",
         {},
         {error(), seek(S + 100, 0), error(), read(1, 4), error(), seek(P, 0), error(), read(1, 3), error(),
          seek(-1, 2), getByte(), getByte(), error(), seek(1, 1), error(), seek(3, 0), error()}},
        {"errors of a window made past the end", {seek(S + 7, 0)}, {error(), read(1, 2), error(), seek(0, 0), error()}},
    };
    const std::string bytes = content();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const std::unique_ptr<TestFile> alone = kind.make(bytes);
            const std::unique_ptr<TestFile> under = kind.make(bytes);
            for (const Step& step : row.before) {
                run(alone->file(), step);
                run(under->file(), step);
            }
            {
                PixFileWindow window(under->file());
                for (size_t i = 0; i < row.steps.size(); ++i) {
                    SCOPED_TRACE(testing::Message() << "step " << i);
                    EXPECT_EQ(run(window, row.steps[i]), run(alone->file(), row.steps[i]));
                }
            }
            EXPECT_EQ(run(under->file(), tell()), run(alone->file(), tell()));
            EXPECT_TRUE(alone->bytes() == under->bytes());
        }
    }
}

// Once read, bytes are answered from memory: walking back and forth within
// them asks nothing more of the file, and each page is read once.
TEST(RawPixFileWindow, BytesAlreadyReadDoNotReachTheFile)
{
    const std::string bytes = content();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<TestFile> file = kind.make(bytes);
        image_test::CountedPixFile counted(file->file());
        PixFileWindow window(counted);
        // A directory on the second page whose entries' values are on the
        // first: every entry a seek there, a read and a seek back.
        const int32_t directory = static_cast<int32_t>(kPage + 100);
        window.SeekTo(directory, PixFile::kFromStart);
        uint8_t entry[12];
        uint8_t value[8];
        window.ReadBlock(entry, 1, sizeof entry);
        window.SeekTo(40, PixFile::kFromStart);
        window.ReadBlock(value, 1, sizeof value);
        const uint64_t afterFirst = counted.calls();
        for (int e = 1; e < 1000; ++e) {
            window.SeekTo(directory + 12 * e, PixFile::kFromStart);
            window.ReadBlock(entry, 1, sizeof entry);
            const int32_t save = window.Position();
            window.SeekTo(e % 1000, PixFile::kFromStart);
            window.ReadBlock(value, 1, sizeof value);
            window.GetByte();
            window.SeekTo(save, PixFile::kFromStart);
        }
        EXPECT_EQ(counted.calls(), afterFirst);
        // The whole file byte by byte: one read of the file per page.
        window.SeekTo(0, PixFile::kFromStart);
        const uint64_t readsBefore = counted.reads();
        while (window.GetByte() >= 0) {
        }
        const uint64_t pages = (kFileBytes + kPage - 1) / kPage;
        EXPECT_LE(counted.reads() - readsBefore, pages + 1);
        EXPECT_EQ(window.Position(), kFileBytes);
    }
}

}  // namespace raw_window_test
