#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The 7z archives and source trees that tests/ui/core/fixtures makes at build
// time, and a recorder of what one extraction delivers.
namespace skin_test {

using Bytes = std::vector<unsigned char>;

// <fixture root>\<relative> (relative written with '\\').
std::wstring fixturePath(const std::wstring& relative);
// archives\<name>.7z
std::wstring archivePath(const std::wstring& name);

// The whole file; fails the calling test (and answers empty) when it cannot
// be read.
Bytes readWholeFile(const std::wstring& path);

// The files of a source tree that have data, keyed by their path relative to
// the tree with '/' between the parts, mapped to their full path.
std::map<std::wstring, std::wstring> treeFilesWithData(const std::wstring& treeName);

struct DeliveredFile {
    std::wstring path;
    Bytes bytes;
};

struct Extraction {
    int result = -1;
    std::vector<DeliveredFile> files;
    // The most the extraction held at once from its budgeted allocator.
    size_t peakAllocated = 0;
};

// Runs ExtractArchiveFromMemory over the bytes and records every callback.
Extraction extractRecorded(const Bytes& archive);

}  // namespace skin_test

namespace skin_test {

// Header surgery on archives written with an uncompressed header (7z -mhc=off).
// The byte offset of the first occurrence of the pattern inside the archive's
// header, or -1.
long findInHeader(const Bytes& archive, const Bytes& pattern);
// Recomputes the header CRC and the start-header CRC after a change, so that
// the archive library reads the changed fields instead of refusing them.
void resealHeader(Bytes& archive);
// The length in bytes of the header's variable-length number whose first
// byte is given: the count of its leading one bits is the count of bytes that
// follow it.
size_t headerNumberLength(unsigned char first);
// Replaces the header's variable-length number that starts at the offset with
// the value (written in its longest form), moves the rest of the header and
// reseals it.
void replaceHeaderNumber(Bytes& archive, size_t at, uint64_t value);
// A whole archive written by hand: the start header, the packed bytes and the
// (uncompressed) header after them, sealed with their CRCs.
Bytes sealedArchive(const Bytes& packed, const Bytes& header);
// 82 bytes whose header holds the streams of one folder (30 bytes, Copy) and
// no file table, so the folder's bytes belong to no file.
Bytes folderWithoutFileTable();

}  // namespace skin_test
