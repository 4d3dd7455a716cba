// PNG decoding speed: the same large RGBA picture decoded through PixImage
// (format dispatch, PNG decoder, DIB and alpha plane) and through libpng
// directly (png_read_image into one RGBA buffer), alternately, in one run.
// Prints the best and median time of each and their ratio.
//
// Then where the time goes, each stage timed in every round: libpng
// direct's header, buffer (allocation and zeroing), rows and end; our
// header-only read; libpng's rows into one scratch row (inflating,
// unfiltering and checking, with no bitmap to write); the first touch of a
// fresh bitmap and alpha plane of the picture's size (under Wine fresh pages
// cost a large part of a decode, and both decoders touch as many); and our
// RGBA-to-DIB split into that bitmap once warm.
//
// Usage: png_decode_bench.exe [width height rounds [kept.png]]
// (kept.png: read instead of writing the picture when it exists, else
// written for the next run)
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/png/pix_image_png.h"
#include "image/stream/pix_mem_file.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

constexpr uint32_t kPng = 4;

// Smooth gradients with a little noise: compresses like a photo-ish icon,
// neither flat nor random.
bool makePicture(PixImage& image, int32_t width, int32_t height)
{
    if (image.Create(width, height, 24, 1) == nullptr || !image.EnsureAlphaPlane()) {
        return false;
    }
    uint32_t seed = 12345;
    for (int32_t y = 0; y < height; ++y) {
        BYTE* row = image.RowAddress(y);
        BYTE* alpha = image.AlphaPlane() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 7) - 3;
            row[3 * x] = static_cast<BYTE>(std::clamp((x ^ y) % 256 + noise, 0, 255));
            row[3 * x + 1] = static_cast<BYTE>(std::clamp(y * 255 / height + noise, 0, 255));
            row[3 * x + 2] = static_cast<BYTE>(std::clamp(x * 255 / width + noise, 0, 255));
            alpha[x] = static_cast<BYTE>(255 - (((x + y) >> 4) & 0x7F));
        }
    }
    return true;
}

struct MemoryReader {
    const BYTE* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->position < length) {
        png_error(png, "short read");
    }
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// Wall times of one round's stages, in milliseconds.
struct Stages {
    double directHeader;
    double directBuffer;
    double directRows;
    double directEnd;
    double oursHeader;
    double libpngRows;
    double freshBitmap;
    double split;
    // Where a fresh bitmap's rows start within a 64-byte cache line.
    unsigned rowOffsetInLine;
};

// What the rows go into: the whole picture's RGBA rows, or (rows empty) one
// scratch row that every row overwrites.
struct RowTarget {
    std::vector<BYTE>* pixels;
    std::vector<png_bytep>* rows;
    std::vector<BYTE>* scratch;
};

// libpng on its own, stage by stage: the whole picture as 8-bit RGBA rows,
// into a buffer of its own as any decode needs (the first touch of fresh
// pages is a large part of the time under Wine, so neither side may reuse
// warm memory); or, with a scratch row, the library's work alone.
// The vectors live in the caller: nothing here owns anything that libpng's
// error jump would skip.
bool decodeDirect(const std::string& file, const RowTarget& target, png_uint_32& width, Stages& stages)
{
    MemoryReader reader{reinterpret_cast<const BYTE*>(file.data()), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        double start = benchNowMs();
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        double now = benchNowMs();
        stages.directHeader = now - start;
        start = now;
        if (target.scratch != nullptr) {
            target.scratch->resize(rowBytes);
            now = benchNowMs();
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, target.scratch->data(), nullptr);
            }
            stages.libpngRows = benchNowMs() - now;
        } else {
            target.pixels->resize(rowBytes * height);
            target.rows->resize(height);
            for (png_uint_32 y = 0; y < height; ++y) {
                (*target.rows)[y] = target.pixels->data() + y * rowBytes;
            }
            now = benchNowMs();
            stages.directBuffer = now - start;
            png_read_image(png, target.rows->data());
            stages.directRows = benchNowMs() - now;
        }
        start = benchNowMs();
        png_read_end(png, nullptr);
        if (target.scratch == nullptr) {
            stages.directEnd = benchNowMs() - start;
        }
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

struct Timing {
    double wallMs;
    double cpuMs;
    bool ok;
};

PixMemFile* loadStream(PixMemFile& stream, const std::string& file)
{
    stream.OpenBuffer();
    stream.WriteBlock(file.data(), 1, file.size());
    stream.SeekTo(0, PixFile::kFromStart);
    return &stream;
}

// One decode through PixImage; not ok when it fails or (checked once)
// differs from the picture written.
Timing timeOurs(const std::string& file, const PixImage& source, bool check)
{
    PixMemFile stream;
    loadStream(stream, file);
    PixImage image(0);
    const double start = benchNowMs();
    const double cpuStart = benchThreadCpuMs();
    if (!image.Decode(&stream, kPng)) {
        std::printf("PixImage decode failed: %s\n", image.LastError());
        return {0, 0, false};
    }
    const Timing timing{benchNowMs() - start, benchThreadCpuMs() - cpuStart, true};
    const size_t plane = static_cast<size_t>(source.Width()) * static_cast<size_t>(source.Height());
    if (check && (std::memcmp(image.Dib() + 40, source.Dib() + 40, source.Header().biSizeImage) != 0 ||
                  std::memcmp(image.AlphaPlane(), source.AlphaPlane(), plane) != 0)) {
        std::printf("PixImage decode differs from the picture written\n");
        return {0, 0, false};
    }
    return timing;
}

Timing timeDirect(const std::string& file, const PixImage& source, bool check, Stages& stages)
{
    std::vector<BYTE> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    const double start = benchNowMs();
    const double cpuStart = benchThreadCpuMs();
    if (!decodeDirect(file, RowTarget{&pixels, &rows, nullptr}, width, stages)) {
        std::printf("libpng decode failed\n");
        return {0, 0, false};
    }
    const Timing timing{benchNowMs() - start, benchThreadCpuMs() - cpuStart, true};
    // The top-left pixel of the RGBA rows against the DIB's top row.
    const BYTE* top = source.RowAddress(source.Height() - 1);
    if (check && (width != static_cast<png_uint_32>(source.Width()) || pixels[0] != top[2] ||
                  pixels[1] != top[1] || pixels[2] != top[0])) {
        std::printf("libpng decode differs from the picture written\n");
        return {0, 0, false};
    }
    return timing;
}

// The stages that are not a whole decode: our header-only read, libpng's
// rows alone, a fresh bitmap's first touch and the split into it once warm.
bool timeStages(const std::string& file, const PixImage& source, Stages& stages)
{
    PixMemFile stream;
    loadStream(stream, file);
    PixImage header(0);
    header.Info().escapeCode = -1;
    double start = benchNowMs();
    if (!header.Decode(&stream, kPng)) {
        std::printf("PixImage header read failed: %s\n", header.LastError());
        return false;
    }
    stages.oursHeader = benchNowMs() - start;

    std::vector<BYTE> scratch;
    png_uint_32 width = 0;
    Stages libraryAlone{};
    if (!decodeDirect(file, RowTarget{nullptr, nullptr, &scratch}, width, libraryAlone)) {
        std::printf("libpng decode failed\n");
        return false;
    }
    stages.libpngRows = libraryAlone.libpngRows;

    const int32_t height = source.Height();
    PixImage bitmap(0);
    start = benchNowMs();
    if (bitmap.Create(source.Width(), height, 24, kPng) == nullptr || !bitmap.EnsureAlphaPlane()) {
        std::printf("cannot make the bitmap: %s\n", bitmap.LastError());
        return false;
    }
    std::memset(bitmap.Dib() + 40, 0, bitmap.Header().biSizeImage);
    stages.freshBitmap = benchNowMs() - start;
    stages.rowOffsetInLine = static_cast<unsigned>(reinterpret_cast<uintptr_t>(bitmap.RowAddress(0)) % 64);

    // One row of the picture's size, split into every row of the bitmap.
    std::vector<BYTE> rgba(4 * static_cast<size_t>(source.Width()));
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<BYTE>(i * 37 + 11);
    }
    start = benchNowMs();
    for (int32_t y = 0; y < height; ++y) {
        PixImagePNG::SplitRgbaRow(rgba.data(), bitmap.RowAddress(y),
                                  bitmap.AlphaPlane() + static_cast<size_t>(y) * static_cast<size_t>(width),
                                  width);
    }
    stages.split = benchNowMs() - start;
    return true;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<Timing>& ours, const std::vector<Timing>& direct,
            double Timing::*field)
{
    const auto stats = [field](const std::vector<Timing>& timings, double& best, double& median) {
        std::vector<double> values;
        for (const Timing& timing : timings) {
            values.push_back(timing.*field);
        }
        best = *std::min_element(values.begin(), values.end());
        median = medianOf(values);
    };
    double oursBest = 0;
    double oursMedian = 0;
    double directBest = 0;
    double directMedian = 0;
    stats(ours, oursBest, oursMedian);
    stats(direct, directBest, directMedian);
    std::printf("%s:\n", what);
    std::printf("  PixImage::Decode (PNG): best %.1f ms, median %.1f ms\n", oursBest, oursMedian);
    std::printf("  libpng direct:          best %.1f ms, median %.1f ms\n", directBest, directMedian);
    // Each round's two decodes ran back to back under much the same load, so
    // the ratio within a round is the steadiest figure on a busy machine.
    std::vector<double> paired;
    for (size_t i = 0; i < ours.size() && i < direct.size(); ++i) {
        paired.push_back(ours[i].*field / direct[i].*field);
    }
    std::printf("  ratio PixImage / libpng: of the bests %.3f, of the medians %.3f, median of the rounds %.3f"
                " (target: within 1.05)\n",
                oursBest / directBest, oursMedian / directMedian, medianOf(paired));
}

void reportStages(const std::vector<Stages>& rounds, const std::vector<Timing>& ours,
                  const std::vector<Timing>& direct)
{
    const auto median = [&rounds](double Stages::*field) {
        std::vector<double> values;
        for (const Stages& stages : rounds) {
            values.push_back(stages.*field);
        }
        return medianOf(values);
    };
    std::vector<double> oursWall;
    std::vector<double> directWall;
    for (size_t i = 0; i < ours.size(); ++i) {
        oursWall.push_back(ours[i].wallMs);
        directWall.push_back(direct[i].wallMs);
    }
    const double libpngRows = median(&Stages::libpngRows);
    const double freshBitmap = median(&Stages::freshBitmap);
    const double split = median(&Stages::split);
    std::printf("stages (wall, medians of the rounds):\n");
    std::printf("  libpng direct:  header %.1f ms, buffer %.1f ms, rows %.1f ms, end %.1f ms (whole %.1f ms)\n",
                median(&Stages::directHeader), median(&Stages::directBuffer), median(&Stages::directRows),
                median(&Stages::directEnd), medianOf(directWall));
    std::printf("  PixImage:       header only %.1f ms (whole %.1f ms)\n", median(&Stages::oursHeader),
                medianOf(oursWall));
    std::printf("  libpng's rows into one scratch row: %.1f ms\n", libpngRows);
    std::printf("  first touch of a fresh bitmap and alpha plane: %.1f ms\n", freshBitmap);
    std::printf("  RGBA split into the warm bitmap: %.1f ms (its rows start %u bytes into a cache line)\n", split,
                rounds.front().rowOffsetInLine);
    std::printf("  PixImage whole less those three: %.1f ms; libpng direct less rows alone and first touch: %.1f ms\n",
                medianOf(oursWall) - libpngRows - freshBitmap - split,
                medianOf(directWall) - libpngRows - freshBitmap);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int32_t width = argc > 1 ? _wtoi(argv[1]) : 4000;
    const int32_t height = argc > 2 ? _wtoi(argv[2]) : 3000;
    const int rounds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 7;

    PixImage source(0);
    if (!makePicture(source, width, height)) {
        std::printf("cannot make a %dx%d picture: %s\n", width, height, source.LastError());
        return 1;
    }
    // Writing the picture takes far longer than the decodes; a run may keep
    // the file for the next. A kept file of another picture fails the first
    // round's check.
    const wchar_t* kept = argc > 4 ? argv[4] : nullptr;
    std::string file = kept != nullptr ? benchReadFile(kept) : std::string();
    double encodeMs = 0;
    if (file.empty()) {
        PixMemFile encoded;
        encoded.OpenBuffer();
        const double encodeStart = benchNowMs();
        if (!source.Encode(&encoded, kPng)) {
            std::printf("encoding failed: %s\n", source.LastError());
            return 1;
        }
        encodeMs = benchNowMs() - encodeStart;
        file.assign(reinterpret_cast<const char*>(encoded.Data()), static_cast<size_t>(encoded.TotalSize()));
        if (kept != nullptr && !benchWriteFile(kept, file)) {
            std::printf("cannot keep the PNG file\n");
        }
    }
    std::printf("picture: %dx%d RGBA, PNG of %zu bytes (written in %.1f ms)\n", width, height, file.size(), encodeMs);

    std::vector<Timing> ours;
    std::vector<Timing> direct;
    std::vector<Stages> stages(static_cast<size_t>(rounds));
    // The two take turns going first, so that neither always meets the
    // memory the other has just freed.
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            const Timing timing = oursNow ? timeOurs(file, source, round == 0)
                                          : timeDirect(file, source, round == 0, stages[round]);
            if (!timing.ok) {
                return 1;
            }
            (oursNow ? ours : direct).push_back(timing);
        }
        if (!timeStages(file, source, stages[round])) {
            return 1;
        }
    }

    std::printf("rounds: %d\n", rounds);
    report("wall time", ours, direct, &Timing::wallMs);
    report("thread CPU time", ours, direct, &Timing::cpuMs);
    reportStages(stages, ours, direct);
    return 0;
}
