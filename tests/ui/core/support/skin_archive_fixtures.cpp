/*
 * Locates fixture files, records what the archive extractor delivers from bytes in memory, and
 * edits or builds 7z archives byte by byte. The editing functions rely on the 32-byte start
 * header: the header's offset counted from byte 32 is at 12, its size at 20, its CRC at 28, and
 * the CRC of those 20 bytes at 8. A changed or new header has its size written first and is then
 * resealed, because resealing reads the offset and size back from the archive.
 */
#include "tests/ui/core/support/skin_archive_fixtures.h"

#include "ui/core/archive/archive_extractor.h"
#include "utility/files/mapped_file.h"
#include "utility/scoped_resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace skin_test {
namespace {

// The callback is a plain function, so the recording goes through one slot.
Extraction* g_recording = nullptr;

// Needs g_recording set, which extractRecorded does around the extraction. The bytes are copied,
// so the record does not depend on the extractor's buffer.
void recordFile(const wchar_t* path, const unsigned char* bytes, int size)
{
    g_recording->files.push_back({path, Bytes(bytes, bytes + size)});
}

void walk(const std::wstring& folder, const std::wstring& relative,
          std::map<std::wstring, std::wstring>& files)
{
    WIN32_FIND_DATAW found;
    utility::ScopedFindHandle search(
        ::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        // The search returns these two entries as well; following them would recurse without end.
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring full = folder + L"\\" + name;
        const std::wstring key = relative.empty() ? name : relative + L"/" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            walk(full, key, files);
        } else if (found.nFileSizeLow != 0 || found.nFileSizeHigh != 0) {
            // Files of zero length never get here. A file b.txt in the subfolder a has the key
            // a/b.txt.
            files[key] = full;
        }
    } while (::FindNextFileW(search.get(), &found));
}

}  // namespace

std::wstring fixturePath(const std::wstring& relative)
{
    return std::wstring(VANTOR_SKIN_ARCHIVES_W) + L"\\" + relative;
}

std::wstring archivePath(const std::wstring& name)
{
    return fixturePath(L"archives\\" + name + L".7z");
}

Bytes readWholeFile(const std::wstring& path)
{
    utility::ufile::MappedFile file;
    if (!file.open(path)) {
        ADD_FAILURE() << "cannot read " << std::string(path.begin(), path.end());
        return {};
    }
    const auto* data = static_cast<const unsigned char*>(file.data());
    return Bytes(data, data + file.size());
}

std::map<std::wstring, std::wstring> treeFilesWithData(const std::wstring& treeName)
{
    std::map<std::wstring, std::wstring> files;
    walk(fixturePath(L"trees\\" + treeName), L"", files);
    return files;
}

Extraction extractRecorded(const Bytes& archive)
{
    Extraction extraction;
    // There is one slot for the whole process, so two extractions must not overlap, on one thread
    // or on several.
    g_recording = &extraction;
    extraction.result = SkinUI::ExtractArchiveFromMemory(archive.data(), archive.size(), recordFile,
                                                         &extraction.peakAllocated);
    g_recording = nullptr;
    return extraction;
}

}  // namespace skin_test

#include <lzma/7zCrc.h>

#include <algorithm>

namespace skin_test {
namespace {

constexpr size_t kStartHeaderSize = 32;
// The signature and the format version 0.4.
const Bytes kSignature = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0x00, 0x04};

// Starts at the highest byte, so the bytes 1E 00 read with a count of 2 give 30. The caller makes
// sure that `at + count` lies inside the array.
uint64_t readLe(const Bytes& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

// Stores the lowest byte first and drops the bits above `count` bytes.
void writeLe(Bytes& bytes, size_t at, int count, uint64_t value)
{
    for (int i = 0; i < count; ++i, value >>= 8) {
        bytes[at + i] = static_cast<unsigned char>(value);
    }
}

}  // namespace

long findInHeader(const Bytes& archive, const Bytes& pattern)
{
    if (archive.size() < kStartHeaderSize) {
        return -1;
    }
    // With 30 packed bytes the header starts at 32 + 30 = 62. Matches in the packed data before it
    // are not considered.
    const uint64_t headerStart = kStartHeaderSize + readLe(archive, 12, 8);
    if (headerStart >= archive.size()) {
        return -1;
    }
    const auto found = std::search(archive.begin() + static_cast<long>(headerStart), archive.end(),
                                   pattern.begin(), pattern.end());
    return found == archive.end() ? -1 : static_cast<long>(found - archive.begin());
}

// The archive must hold at least the 32 bytes of the start header.
void resealHeader(Bytes& archive)
{
    // CrcCalc reads the table that this call fills.
    CrcGenerateTable();
    const uint64_t headerStart = kStartHeaderSize + readLe(archive, 12, 8);
    const uint64_t headerSize = readLe(archive, 20, 8);
    // Compares the size with what is left after the start, since the sum of two 64-bit fields
    // could wrap. When the fields point outside the archive, the header's CRC stays as it was and
    // just the start header is sealed.
    if (headerStart <= archive.size() && headerSize <= archive.size() - headerStart) {
        writeLe(archive, 28, 4, CrcCalc(archive.data() + headerStart, static_cast<size_t>(headerSize)));
    }
    // Has to come last: the bytes 12 to 31 that it covers include the header CRC written above at
    // 28.
    writeLe(archive, 8, 4, CrcCalc(archive.data() + 12, 20));
}

// 0x1E has no leading one bit and gives 1, 0x80 gives 2, and 0xFF gives 9, the longest form.
size_t headerNumberLength(unsigned char first)
{
    size_t length = 1;
    for (unsigned mask = 0x80; mask != 0 && (first & mask) != 0; mask >>= 1) {
        ++length;
    }
    return length;
}

void replaceHeaderNumber(Bytes& archive, size_t at, uint64_t value)
{
    // A failed ASSERT returns from this function alone, with the archive unchanged; the caller
    // carries on.
    ASSERT_LT(at, archive.size());
    const size_t length = headerNumberLength(archive[at]);
    ASSERT_LE(at + length, archive.size());
    // After 0xFF come eight value bytes, lowest first, so 300 is written as FF 2C 01 and six zero
    // bytes.
    Bytes longest = {0xFF};
    for (int i = 0; i < 8; ++i) {
        longest.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    archive.erase(archive.begin() + static_cast<long>(at), archive.begin() + static_cast<long>(at + length));
    archive.insert(archive.begin() + static_cast<long>(at), longest.begin(), longest.end());
    // Replacing a one-byte number adds 8 bytes, so a header of 20 bytes becomes 28.
    const uint64_t headerSize = readLe(archive, 20, 8) + longest.size() - length;
    writeLe(archive, 20, 8, headerSize);
    resealHeader(archive);
}

Bytes sealedArchive(const Bytes& packed, const Bytes& header)
{
    Bytes archive = kSignature;
    // Fills the start header's fields with zeros after the 8 signature bytes.
    archive.resize(kStartHeaderSize);
    writeLe(archive, 12, 8, packed.size());
    writeLe(archive, 20, 8, header.size());
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.insert(archive.end(), header.begin(), header.end());
    resealHeader(archive);
    return archive;
}

Bytes folderWithoutFileTable()
{
    const Bytes header = {
        0x01,                                // header
        0x04,                                // main streams
        0x06, 0x00, 0x01, 0x09, 0x1E, 0x00,  // one packed stream at 0 of 30 bytes
        0x07, 0x0B, 0x01, 0x00,              // one folder, inline
        0x01, 0x01, 0x00,                    // of one coder: Copy
        0x0C, 0x1E, 0x00,                    // unpacking to 30 bytes
        0x00,                                // end of the streams
        0x00,                                // end of the header, without files
    };
    // The 30 bytes match both 0x1E sizes in the header. The header itself has 20 bytes, which
    // makes 32 + 30 + 20 = 82.
    return sealedArchive(Bytes(30, 'a'), header);
}

}  // namespace skin_test
