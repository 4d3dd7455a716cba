// Decoding speed of the BMP, GIF, TIFF and JPEG decoders against a
// reference in the same run: JPEG against libjpeg-turbo direct, TIFF against
// libtiff direct (its RGBA reader), GIF and BMP against stb_image. Each
// decode starts from the file in memory; ours goes through PixImage::Decode
// (format dispatch and decoder into a DIB). Rounds alternate between the
// two; the best and median wall time of each and their ratio are printed.
//
// Thread CPU time is printed beside wall time, with the median of each
// round's own ratio: on a busy machine those are the steadier figures.
//
// A TIFF page of CIE L*a*b* samples, which our strip converter turns into
// colours itself, is timed against the same bytes declared RGB, which go
// through libtiff's RGBA reader, both through PixImage::Decode.
//
// An uncompressed RGB page in tiles of 4096 x 4096 is timed against libtiff
// direct as well.
//
// Usage: image_decoders_bench.exe photo.jpg picture.tif picture.gif picture.bmp [rounds [JPEG|TIFF|TILES|LAB|GIF|BMP]]
#include <windows.h>

#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/gif/gif_records.h"
#include "image/gif/pix_image_gif.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/stream/pix_mem_file.h"
#include "support/memory_tiff.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

// The file sits in a memory stream made once, as the references read it
// from memory; each round starts again from its beginning.
bool decodeOurs(PixMemFile& stream, uint32_t typeId, int32_t& width, int32_t& height)
{
    stream.SeekTo(0, PixFile::kFromStart);
    PixImage image;
    if (!image.Decode(&stream, typeId)) {
        std::printf("  PixImage failed: %s\n", image.LastError());
        return false;
    }
    width = image.Width();
    height = image.Height();
    return true;
}

// libjpeg-turbo on the file in memory, its header read and the decoding
// started: answers the bytes of an output row.
size_t startJpegDirect(jpeg_decompress_struct& decompressor, jpeg_error_mgr& errors, const std::string& file)
{
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, reinterpret_cast<const unsigned char*>(file.data()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    return static_cast<size_t>(decompressor.output_width) * decompressor.output_components;
}

void readJpegRows(jpeg_decompress_struct& decompressor, unsigned char* pixels, size_t stride)
{
    while (decompressor.output_scanline < decompressor.output_height) {
        JSAMPROW row = pixels + decompressor.output_scanline * stride;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
}

bool decodeJpegDirect(const std::string& file, int32_t& width, int32_t& height)
{
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    const size_t stride = startJpegDirect(decompressor, errors, file);
    std::vector<unsigned char> pixels(stride * decompressor.output_height);
    readJpegRows(decompressor, pixels.data(), stride);
    width = static_cast<int32_t>(decompressor.output_width);
    height = static_cast<int32_t>(decompressor.output_height);
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    return true;
}

bool decodeTiffDirect(const std::string& file, int32_t& width, int32_t& height)
{
    image_test::MemoryTiff memory{&file, 0, nullptr};
    TIFF* tiff = image_test::openMemoryTiff(memory, "r");
    if (tiff == nullptr) {
        return false;
    }
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    const bool read_ok = TIFFReadRGBAImage(tiff, w, h, raster.data(), 0) != 0;
    TIFFClose(tiff);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return read_ok;
}

bool decodeStb(const std::string& file, int32_t& width, int32_t& height)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                            static_cast<int>(file.size()), &w, &h, &channels, 0);
    if (pixels == nullptr) {
        return false;
    }
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of each round's ours / theirs.
double pairedRatio(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        ratios.push_back(theirs[i] > 0 ? ours[i] / theirs[i] : 0);
    }
    return median(ratios);
}

void compare(const char* what, const char* reference, const std::string& file, uint32_t typeId,
             const std::function<bool(const std::string&, int32_t&, int32_t&)>& direct, int rounds)
{
    Times ours;
    Times theirs;
    int32_t width = 0;
    int32_t height = 0;
    PixMemFile stream;
    benchFillStream(stream, file);
    for (int round = 0; round < rounds; ++round) {
        double start = benchNowMs();
        double cpuStart = benchThreadCpuMs();
        if (!decodeOurs(stream, typeId, width, height)) {
            return;
        }
        ours.wall.push_back(benchNowMs() - start);
        ours.cpu.push_back(benchThreadCpuMs() - cpuStart);
        int32_t w = 0;
        int32_t h = 0;
        start = benchNowMs();
        cpuStart = benchThreadCpuMs();
        if (!direct(file, w, h) || w != width || h != height) {
            std::printf("  %s failed or disagreed on the size\n", reference);
            return;
        }
        theirs.wall.push_back(benchNowMs() - start);
        theirs.cpu.push_back(benchThreadCpuMs() - cpuStart);
    }
    std::printf("%s, %d x %d (%.1f MP), %zu bytes:\n", what, width, height, width * static_cast<double>(height) / 1e6,
                file.size());
    std::printf("  PixImage::Decode     best %8.1f ms, median %8.1f ms, CPU median %8.1f ms\n",
                *std::min_element(ours.wall.begin(), ours.wall.end()), median(ours.wall), median(ours.cpu));
    std::printf("  %-20s best %8.1f ms, median %8.1f ms, CPU median %8.1f ms\n", reference,
                *std::min_element(theirs.wall.begin(), theirs.wall.end()), median(theirs.wall), median(theirs.cpu));
    std::printf("  ratio (median)       %.2fx wall, %.2fx CPU; median of the rounds %.2fx wall, %.2fx CPU\n",
                median(ours.wall) / median(theirs.wall), median(ours.cpu) / median(theirs.cpu),
                pairedRatio(ours.wall, theirs.wall), pairedRatio(ours.cpu, theirs.cpu));
}

// The reference's stages, writing its rows into fresh memory, untouched as a
// new bitmap's is, at a chosen distance from a 64-byte boundary (the rows'
// stride keeps it for each row).
struct JpegDirectStages {
    double headerMs = 0;
    double rowsMs = 0;
    double rowsCpuMs = 0;
    double finishMs = 0;
};

JpegDirectStages jpegDirectStages(const std::string& file, size_t offset)
{
    JpegDirectStages stages;
    double start = benchNowMs();
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    const size_t stride = startJpegDirect(decompressor, errors, file);
    const std::unique_ptr<unsigned char[]> storage(new unsigned char[stride * decompressor.output_height + 128]);
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage.get());
    unsigned char* pixels = storage.get() + ((64 - base % 64) % 64) + offset;
    stages.headerMs = benchNowMs() - start;
    start = benchNowMs();
    const double cpuStart = benchThreadCpuMs();
    readJpegRows(decompressor, pixels, stride);
    stages.rowsMs = benchNowMs() - start;
    stages.rowsCpuMs = benchThreadCpuMs() - cpuStart;
    start = benchNowMs();
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    stages.finishMs = benchNowMs() - start;
    return stages;
}

// Where the time of a JPEG decode goes, ours beside the reference's: the
// EXIF pass and the bitmap's creation (which takes its pages) that only ours
// makes, and the reference's row loop with its rows on a 64-byte boundary and
// 8 bytes past one, since libjpeg-turbo's colour conversion stores aligned
// rows another way.
void jpegStages(const std::string& file, int rounds)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    int32_t width = 0;
    int32_t height = 0;
    uintptr_t pixelOffset = 0;
    {
        stream.SeekTo(0, PixFile::kFromStart);
        PixImage image;
        if (!image.Decode(&stream, 3)) {
            return;
        }
        width = image.Width();
        height = image.Height();
        pixelOffset = reinterpret_cast<uintptr_t>(image.Info().pixelData) % 64;
    }
    const std::vector<unsigned char> referenceRows(static_cast<size_t>(width) * height * 3);
    const auto referenceOffset = static_cast<unsigned>(reinterpret_cast<uintptr_t>(referenceRows.data()) % 64);
    std::vector<double> exif;
    std::vector<double> create;
    std::vector<double> header;
    std::vector<double> alignedRows;
    std::vector<double> offsetRows;
    std::vector<double> alignedCpu;
    std::vector<double> offsetCpu;
    std::vector<double> finish;
    for (int round = 0; round < rounds; ++round) {
        stream.SeekTo(0, PixFile::kFromStart);
        PixImageJPG reader;
        double start = benchNowMs();
        reader.ReadExif(&stream);
        exif.push_back(benchNowMs() - start);
        PixImage bitmap;
        start = benchNowMs();
        bitmap.Create(width, height, 24, 3);
        create.push_back(benchNowMs() - start);
        const JpegDirectStages aligned = jpegDirectStages(file, 0);
        header.push_back(aligned.headerMs);
        alignedRows.push_back(aligned.rowsMs);
        alignedCpu.push_back(aligned.rowsCpuMs);
        finish.push_back(aligned.finishMs);
        const JpegDirectStages offset = jpegDirectStages(file, 8);
        offsetRows.push_back(offset.rowsMs);
        offsetCpu.push_back(offset.rowsCpuMs);
    }
    std::printf("  stages (medians): ours only: EXIF pass %.2f ms, bitmap creation with its pages taken %.2f ms; "
                "rows start %u bytes past a 64-byte boundary in ours, %u in the reference's\n",
                median(exif), median(create), static_cast<unsigned>(pixelOffset), referenceOffset);
    std::printf("  libjpeg-turbo: header and start %.2f ms, finish %.2f ms; rows at 64-byte alignment %.1f ms "
                "(CPU %.1f ms), 8 bytes past it %.1f ms (CPU %.1f ms): median of the rounds %.2fx wall, %.2fx CPU\n",
                median(header), median(finish), median(alignedRows), median(alignedCpu), median(offsetRows),
                median(offsetCpu), pairedRatio(alignedRows, offsetRows), pairedRatio(alignedCpu, offsetCpu));
}

// Row `y` of a page of three 8-bit samples a pixel: smooth ramps, with
// noise of up to `noise` levels (one less than a power of two) or in runs
// of equal pixels without. `seed` carries the noise from row to row.
void fillThreeSampleRow(uint8_t* row, uint32_t width, uint32_t height, uint32_t y, uint32_t noise, uint32_t& seed)
{
    for (uint32_t x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t added = (seed >> 16) & noise;
        row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(x * 255 / width + added);
        row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(y * 255 / height + added);
        row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(y * 64 / height - added);
    }
}

// An uncompressed page of three 8-bit samples a pixel in strips of 64 rows,
// every byte the same whichever photometric interpretation it declares.
std::string threeSamplePage(uint16_t photometric, uint32_t width, uint32_t height, uint32_t noise)
{
    return image_test::writeTiffPage({width, height, 3, photometric}, [=](TIFF* tiff) {
        constexpr uint32_t kRowsPerStrip = 64;
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < height; ++y) {
            fillThreeSampleRow(row.data(), width, height, y, noise, seed);
            if (TIFFWriteScanline(tiff, row.data(), y, 0) != 1) {
                return false;
            }
        }
        return true;
    });
}

// An RGB page in square uncompressed tiles of `tileSide`, each stored whole.
std::string tiledRgbPage(uint32_t width, uint32_t height, uint32_t tileSide, uint32_t noise)
{
    return image_test::writeTiffPage({width, height, 3, PHOTOMETRIC_RGB}, [=](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileSide);
        std::vector<uint8_t> rows(static_cast<size_t>(width) * 3 * tileSide);
        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tiff)));
        const size_t tileRowBytes = static_cast<size_t>(tileSide) * 3;
        uint32_t seed = 12345;
        for (uint32_t top = 0; top < height; top += tileSide) {
            const uint32_t bandRows = std::min(tileSide, height - top);
            for (uint32_t k = 0; k < bandRows; ++k) {
                fillThreeSampleRow(rows.data() + static_cast<size_t>(k) * width * 3, width, height, top + k, noise,
                                   seed);
            }
            for (uint32_t left = 0; left < width; left += tileSide) {
                std::fill(tile.begin(), tile.end(), 0);
                const size_t bytes = static_cast<size_t>(std::min(tileSide, width - left)) * 3;
                for (uint32_t k = 0; k < bandRows; ++k) {
                    std::memcpy(tile.data() + k * tileRowBytes,
                                rows.data() + (static_cast<size_t>(k) * width + left) * 3, bytes);
                }
                if (TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), tile.data(),
                                         static_cast<tmsize_t>(tile.size())) < 0) {
                    return false;
                }
            }
        }
        return true;
    });
}

// Our decode of a CIE L*a*b* page against our decode of the same bytes
// declared RGB, rounds alternating between the two.
void compareLabWithRgb(const char* what, uint32_t noise, int rounds)
{
    constexpr uint32_t kWidth = 3000;
    constexpr uint32_t kHeight = 2000;
    const std::string lab = threeSamplePage(PHOTOMETRIC_CIELAB, kWidth, kHeight, noise);
    const std::string rgb = threeSamplePage(PHOTOMETRIC_RGB, kWidth, kHeight, noise);
    if (lab.empty() || rgb.empty()) {
        std::printf("TIFF L*a*b*: cannot write the pages\n");
        return;
    }
    PixMemFile rgbStream;
    benchFillStream(rgbStream, rgb);
    const auto decodeRgb = [&rgbStream](const std::string&, int32_t& width, int32_t& height) {
        return decodeOurs(rgbStream, 6, width, height);
    };
    const std::string title = std::string("TIFF L*a*b*, ") + what + ", uncompressed";
    compare(title.c_str(), "same bytes as RGB", lab, 6, decodeRgb, rounds);
}

// Uncompressed tiles 4096 pixels a side, each far larger than libtiff's
// raw-data buffer of a stream, over a 4000 x 3000 page: one tile holds it.
void compareUncompressedTiles(int rounds)
{
    const std::string tiled = tiledRgbPage(4000, 3000, 4096, 7);
    if (tiled.empty()) {
        std::printf("TIFF tiles: cannot write the page\n");
        return;
    }
    compare("TIFF, uncompressed RGB tiles of 4096 x 4096", "libtiff direct", tiled, 6, decodeTiffDirect, rounds);
}

// A stage of our GIF decode: the pass that counts the frames before the
// asked one is decoded. Median of `rounds`.
double gifCountingMs(const std::string& file, int rounds)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        stream.SeekTo(0, PixFile::kFromStart);
        GifScreen screen;
        if (!readGifScreen(stream, screen)) {
            return 0;
        }
        if ((screen.flags & 0x80) != 0) {
            GifColourTable global;
            global.Read(stream, 2u << (screen.flags & 7));
        }
        PixImageGIF decoder;
        const double start = benchNowMs();
        decoder.CountFrames(&stream, screen);
        times.push_back(benchNowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5) {
        std::printf("usage: image_decoders_bench photo.jpg picture.tif picture.gif picture.bmp [rounds]\n");
        return 2;
    }
    const int rounds = argc > 5 ? std::max(1, _wtoi(argv[5])) : 7;
    // Only the case whose name is given, when one is.
    const std::wstring only = argc > 6 ? argv[6] : L"";
    const auto wanted = [&only](const wchar_t* name) { return only.empty() || only == name; };
    TIFFSetWarningHandler(nullptr);
    const std::string jpeg = benchReadFile(argv[1]);
    const std::string tiff = benchReadFile(argv[2]);
    const std::string gif = benchReadFile(argv[3]);
    const std::string bmp = benchReadFile(argv[4]);
    if (jpeg.empty() || tiff.empty() || gif.empty() || bmp.empty()) {
        std::printf("cannot read the input files\n");
        return 1;
    }
    if (wanted(L"JPEG")) {
        compare("JPEG", "libjpeg-turbo direct", jpeg, 3, decodeJpegDirect, rounds);
        jpegStages(jpeg, rounds);
    }
    if (wanted(L"TIFF")) {
        compare("TIFF", "libtiff direct", tiff, 6, decodeTiffDirect, rounds);
    }
    if (wanted(L"TILES")) {
        compareUncompressedTiles(rounds);
    }
    if (wanted(L"LAB")) {
        compareLabWithRgb("every pixel its own colour", 7, rounds);
        compareLabWithRgb("runs of about 12 equal pixels", 0, rounds);
    }
    if (wanted(L"GIF")) {
        compare("GIF", "stb_image", gif, 2, decodeStb, rounds);
        std::printf("  of which counting frames, median %.1f ms\n", gifCountingMs(gif, rounds));
    }
    if (wanted(L"BMP")) {
        compare("BMP", "stb_image", bmp, 1, decodeStb, rounds);
    }
    return 0;
}
