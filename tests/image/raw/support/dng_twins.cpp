/*
 * Builds repeatable noise frames, loads or decodes raw files held in memory, and measures how far
 * two results differ. loadMosaic runs the raw parsers and loader directly and counts their stream
 * work, while decodePicture goes through PixImage and keeps finished rows. The results are plain
 * values, so they outlast the session or image they came from.
 */
#include "raw/support/dng_twins.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image/core/pix_image.h"
#include "image/raw/run_order.h"
#include "image/stream/pix_mem_file.h"
#include "raw/support/counted_stream.h"
#include "support/decoded_dump.h"
#include "support/mem_stream.h"
#include "support/raw_session.h"

namespace image_test {

std::vector<uint16_t> noiseSamples(size_t count, int bits, uint32_t seed)
{
    std::vector<uint16_t> samples(count);
    uint32_t state = seed;
    for (uint16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits of the state are dropped because they repeat with short periods in
        // such a generator. With seed 0 and 16 bits the first sample is 28403. `bits` may be at
        // most 16 to fit the sample.
        s = static_cast<uint16_t>((state >> 8) & ((1u << bits) - 1));
    }
    return samples;
}

DngSpec noiseFrame(int width, int height, uint32_t seed)
{
    DngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.samples = noiseSamples(static_cast<size_t>(width) * height, 16, seed);
    return spec;
}

Difference differenceOf(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    Difference d;
    // Stops at the end of the shorter mosaic; {10, 20} against {10, 17} gives one differing sample
    // and a largest difference of 3.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int by = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.samples += by != 0;
        d.largest = by > d.largest ? by : d.largest;
    }
    return d;
}

LoadedMosaic loadMosaic(const std::string& file)
{
    LoadedMosaic loaded;
    RawSession session(file);
    // Put in place before identify(), so identification is counted too; the readings taken before
    // the load are subtracted afterwards.
    CountedStream counted(session.context());
    session.identify();
    raw::raw_context* p = session.context();
    if (!p->raw_count) {
        ADD_FAILURE() << "not identified as raw";
        return loaded;
    }
    const uint64_t seeksBefore = counted.seeks();
    const uint64_t callsBefore = counted.calls();
    try {
        raw::prepare_and_load(p);
    } catch (const raw::raw_fatal_error&) {
        ADD_FAILURE() << session.text();
        return loaded;
    }
    loaded.seeks = counted.seeks() - seeksBefore;
    loaded.calls = counted.calls() - callsBefore;
    loaded.corrupt = p->corrupt_reported;
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            loaded.samples.push_back(static_cast<uint16_t>(session.sample(row, col)));
        }
    }
    return loaded;
}

DecodedPicture decodePicture(const std::string& file)
{
    DecodedPicture picture;
    PixImage image;
    dumpDecodedBytes(file);
    PixMemFile stream;
    fillStream(stream, file);
    picture.decoded = image.Decode(&stream, 19);
    if (!picture.decoded) {
        picture.error = image.LastError();
        return picture;
    }
    picture.width = image.Width();
    // The height can be negative, so its sign is dropped before it serves as a row count.
    picture.height = std::abs(image.Height());
    // Rounded up to whole bytes without row padding, so padding can't make equal rows differ: 3
    // pixels of 24 bits give 9 bytes.
    const size_t rowBytes = (static_cast<size_t>(image.Width()) * image.BitCount() + 7) / 8;
    for (int32_t y = 0; y < picture.height; ++y) {
        picture.rows.emplace_back(reinterpret_cast<const char*>(image.RowAddress(y)), rowBytes);
    }
    return picture;
}

int differingRows(const DecodedPicture& a, const DecodedPicture& b)
{
    // Two pictures that both failed to decode have no rows and compare as 0, so check `decoded`
    // first.
    if (a.width != b.width || a.rows.size() != b.rows.size()) {
        return static_cast<int>(a.rows.size() > b.rows.size() ? a.rows.size() : b.rows.size());
    }
    int differing = 0;
    for (size_t y = 0; y < a.rows.size(); ++y) {
        differing += a.rows[y] != b.rows[y];
    }
    return differing;
}

}  // namespace image_test
