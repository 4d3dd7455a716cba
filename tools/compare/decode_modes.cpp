/*
 * Reads a file's bytes, whole or only its head, and tells from that head whether the file is a
 * metafile that can be stretched.
 */
#include "decode_modes.h"

#include <cstdio>
#include <memory>

#include "support/metafile_picture_box.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

// An EMF header record is the longest of the two headers looked at.
constexpr size_t kHeaderBytes = 88;

std::string readUpTo(const std::wstring& path, size_t limit)
{
    ScopedFile file(_wfopen(path.c_str(), L"rb"));
    std::string bytes;
    if (!file) {
        return bytes;
    }
    char buffer[65536];
    // Reads whole buffers and cuts afterwards: with a limit of 88, a 100000-byte file gives 65536
    // bytes in one pass, then 88.
    while (bytes.size() < limit) {
        const size_t got = std::fread(buffer, 1, sizeof(buffer), file.get());
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    if (bytes.size() > limit) {
        bytes.resize(limit);
    }
    return bytes;
}

}  // namespace

bool isStretchableMetafile(const std::wstring& path)
{
    const std::string head = readUpTo(path, kHeaderBytes);
    return image_test::isPlaceable(head) || image_test::isEnhancedMetafile(head);
}

std::string readWholeFile(const std::wstring& path)
{
    // The largest possible string size serves as no limit.
    return readUpTo(path, std::string().max_size());
}
