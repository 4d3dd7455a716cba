/*
 * Runs libtiff on strings instead of disk files, through client callbacks that get the MemoryTiff
 * as their handle. Reads, writes and seeks share its single position. writeTiffPage opens such a
 * handle for writing, sets the page's tags, lets the caller write the data and closes the handle
 * before returning the string.
 */
#include "memory_tiff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace image_test {

TIFF* openMemoryTiff(MemoryTiff& memory, const char* mode)
{
    const auto read = [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
        auto* m = static_cast<MemoryTiff*>(h);
        // A position at or past the end leaves 0 bytes, so the read comes back short instead of
        // wrapping the subtraction.
        const size_t left = m->position < m->file->size() ? m->file->size() - m->position : 0;
        const size_t n = std::min(static_cast<size_t>(size), left);
        std::memcpy(buffer, m->file->data() + m->position, n);
        m->position += n;
        return static_cast<tmsize_t>(n);
    };
    const auto write = [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
        auto* m = static_cast<MemoryTiff*>(h);
        if (m->written == nullptr || size < 0) {
            return 0;
        }
        const size_t end = static_cast<size_t>(m->position) + static_cast<size_t>(size);
        // Only growth is needed, since libtiff also goes back to patch earlier offsets; a gap
        // after a far seek is filled with zeros.
        if (m->written->size() < end) {
            m->written->resize(end);
        }
        std::memcpy(&(*m->written)[static_cast<size_t>(m->position)], buffer, static_cast<size_t>(size));
        m->position = end;
        return size;
    };
    const auto seek = [](thandle_t h, toff_t offset, int origin) -> toff_t {
        auto* m = static_cast<MemoryTiff*>(h);
        m->position = origin == SEEK_SET ? offset : origin == SEEK_CUR ? m->position + offset : m->file->size() + offset;
        return m->position;
    };
    const auto close = [](thandle_t) { return 0; };
    const auto size = [](thandle_t h) -> toff_t { return static_cast<MemoryTiff*>(h)->file->size(); };
    // Returning 0 declines memory mapping, so libtiff goes through the read callback.
    const auto map = [](thandle_t, void**, toff_t*) { return 0; };
    const auto unmap = [](thandle_t, void*, toff_t) {};
    return TIFFClientOpen("memory", mode, &memory, read, write, seek, close, size, map, unmap);
}

std::string writeTiffPage(const TiffPageTags& page, const std::function<bool(TIFF*)>& write)
{
    std::string file;
    // Both pointers name the same string, so the size, read and end-relative seek callbacks see
    // what has been written so far.
    MemoryTiff memory{&file, 0, &file};
    TIFF* tiff = openMemoryTiff(memory, "w");
    if (tiff == nullptr) {
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
    // One sample a pixel has no arrangement to state.
    if (page.samples > 1) {
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const bool written = write(tiff);
    // Closing flushes what libtiff still holds, the page's directory included, so the string must
    // not be taken before this.
    TIFFClose(tiff);
    return written ? file : std::string();
}

}  // namespace image_test
