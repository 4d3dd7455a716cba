// Damaged TIFF files: directories that loop or point outside the file, cut
// files, lying sizes, a damaged camera raw file read as a TIFF, and a
// seeded mutation run. Each decodes or fails with a text; none crashes or
// hangs.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>
#include <tiffio.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image/core/pix_image.h"
#include "image/tiff/tiff_client.h"
#include "image/tiff/tiff_warning_log.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/fixture_files.h"
#include "tests/image/support/memory_tiff.h"
#include "tests/image/support/format_ids.h"
#include "tests/image/support/mutation_runs.h"
#include "tests/image/support/png_fixtures.h"
#include "tests/image/support/quiet_libtiff.h"
#include "tests/image/support/stderr_capture.h"
#include "tests/image/support/tiff_directory.h"
#include "tests/utility/support/log_capture.h"

using namespace image_test;

namespace {

std::string fixture(const wchar_t* name)
{
    return readWholeFile(imageFixtures(L"tiff") + L"\\" + name);
}

// A little-endian TIFF of one 2x2 8-bit grey strip, with its first directory
// at `directory` and that directory's next link `next`.
std::string tinyTiff(uint32_t next, uint32_t stripOffset = 8, uint32_t width = 2)
{
    std::string file = "II" + le16(42) + le32(12) + std::string("\x10\x20\x30\x40", 4);
    const struct {
        uint16_t tag;
        uint16_t type;
        uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, 2}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                   {273, 4, stripOffset}, {277, 3, 1}, {278, 4, 2}, {279, 4, 4}};
    file += le16(static_cast<uint16_t>(sizeof(entries) / sizeof(entries[0])));
    for (const auto& entry : entries) {
        file += le16(entry.tag) + le16(entry.type) + le32(1) + le32(entry.value);
    }
    return file + le32(next);
}

// A header that claims a page (strips or tiles) with only a few bytes of
// data behind it.
struct ClaimedPage {
    uint32_t width;
    uint32_t height;
    uint16_t bits;
    uint16_t samples;
    uint16_t photometric;
    uint16_t compression;
    uint32_t tileSide;  // 0: one strip
};

std::string claimingTiff(const ClaimedPage& page)
{
    const std::string data(16, '\x55');
    const uint32_t dataOffset = 8;
    std::string file = "II" + le16(42) + le32(dataOffset + static_cast<uint32_t>(data.size())) + data;
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t value;
    };
    std::vector<Entry> entries = {{256, 4, page.width}, {257, 4, page.height}, {258, 3, page.bits},
                                  {259, 3, page.compression}, {262, 3, page.photometric}};
    if (page.tileSide == 0) {
        entries.push_back({273, 4, dataOffset});
        entries.push_back({277, 3, page.samples});
        entries.push_back({278, 4, page.height});
        entries.push_back({279, 4, static_cast<uint32_t>(data.size())});
    } else {
        entries.push_back({277, 3, page.samples});
        entries.push_back({322, 4, page.tileSide});
        entries.push_back({323, 4, page.tileSide});
        entries.push_back({324, 4, dataOffset});
        entries.push_back({325, 4, static_cast<uint32_t>(data.size())});
    }
    file += le16(static_cast<uint16_t>(entries.size()));
    for (const Entry& entry : entries) {
        file += le16(entry.tag) + le16(entry.type) + le32(1) + le32(entry.value);
    }
    return file + le32(0);
}

// tinyTiff with `count` private tags after its own: libtiff warns about
// each tag it does not know.
std::string tiffWithUnknownTags(uint16_t count)
{
    std::string file = tinyTiff(0);
    constexpr size_t kEntryCountAt = 12;
    const uint16_t known = static_cast<uint8_t>(file[kEntryCountAt]) |
                           static_cast<uint16_t>(static_cast<uint8_t>(file[kEntryCountAt + 1]) << 8);
    std::string unknown;
    for (uint16_t i = 0; i < count; ++i) {
        unknown += le16(static_cast<uint16_t>(40000 + i)) + le16(3) + le32(1) + le32(i);
    }
    file.insert(file.size() - 4, unknown);  // before the next-directory link
    file.replace(kEntryCountAt, 2, le16(static_cast<uint16_t>(known + count)));
    return file;
}

struct TiffWarningLines {
    size_t warnings = 0;
    size_t dropNotes = 0;
};

TiffWarningLines countTiffWarningLines(const std::vector<std::wstring>& lines)
{
    TiffWarningLines counted;
    for (const std::wstring& line : lines) {
        counted.warnings += line.find(L"libtiff warning:") != std::wstring::npos ? 1 : 0;
        counted.dropNotes += line.find(L"libtiff warnings dropped") != std::wstring::npos ? 1 : 0;
    }
    return counted;
}

// The Canon EOS 30D raw file of the camera-raw tests with its first
// directory damaged as a fuzzer left it: the Compression entry blanked, so
// the preview's JPEG bytes read as uncompressed samples (and, without a
// Photometric tag, as grey), and BitsPerSample's pointer moved onto the text
// of another entry.
struct DamagedRawDirectory {
    const char* name;
    uint16_t bitsFromTag;  // 0: BitsPerSample stays where it was
    uint32_t bitsFromByte;  // into that tag's text
    bool decodes;
    const char* error;
};

std::string damagedCanonRaw(const DamagedRawDirectory& damage)
{
    std::string file = readWholeFile(std::wstring(VANTOR_RAW_30D_W) + L"\\IMG_5952.CR2");
    const size_t compression = file.size() > 8 ? firstDirectoryEntry(file, TIFFTAG_COMPRESSION) : 0;
    const size_t bits = file.size() > 8 ? firstDirectoryEntry(file, TIFFTAG_BITSPERSAMPLE) : 0;
    if (compression == 0 || bits == 0) {
        return {};
    }
    file.replace(compression, 12, std::string(12, '\0'));
    if (damage.bitsFromTag != 0) {
        const size_t text = firstDirectoryEntry(file, damage.bitsFromTag);
        if (text == 0) {
            return {};
        }
        file.replace(bits + 8, 4, le32(readLe(file, text + 8, 4) + damage.bitsFromByte));
    }
    return file;
}

size_t peakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
}

// An uncompressed grey page of 8-bit samples in tiles of `tileWidth` x
// `tileLength`, each tile storing the bytes given, whatever their count.
std::string tiledGreyPage(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileLength,
                          const std::vector<std::string>& tiles)
{
    return writeTiffPage({width, height, 1, PHOTOMETRIC_MINISBLACK}, [&](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tileLength);
        for (uint32_t tile = 0; tile < tiles.size(); ++tile) {
            std::string bytes = tiles[tile];
            if (TIFFWriteRawTile(tiff, tile, bytes.data(), static_cast<tmsize_t>(bytes.size())) < 0) {
                return false;
            }
        }
        return true;
    });
}

BYTE greyLevelAt(uint32_t x, uint32_t y)
{
    return static_cast<BYTE>(x * 3 + y * 5);
}

}  // namespace

TEST(PixImageTiffBroken, DamagedCameraRawAsksForNoBlockBeyondThePictureLimit)
{
    QuietLibtiff quiet;
    const DamagedRawDirectory cases[] = {
        // "09" of the date: 14,640 bits a sample, strips of 3.6 GB.
        {"BitsPerSample on the date", TIFFTAG_DATETIME, 2, false, "PixImageTIF can't allocate memory"},
        // "30" of "Canon EOS 30D": 12,339 bits a sample, 3.1 GB.
        {"BitsPerSample on the model", TIFFTAG_MODEL, 10, false, "PixImageTIF can't allocate memory"},
        {"BitsPerSample left at 8", 0, 0, true, ""},
    };
    for (const DamagedRawDirectory& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = damagedCanonRaw(c);
        ASSERT_FALSE(file.empty());
        const size_t peakBefore = peakWorkingSet();
        PixImage image;
        EXPECT_EQ(decodeBytes(image, file, kTiff), c.decodes) << image.LastError();
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), c.error);
        }
        ASSERT_NE(peakBefore, 0u);
        EXPECT_LT(peakWorkingSet() - peakBefore, static_cast<size_t>(kTiffMostSingleAllocation));
    }
}

// A suite of its own, so that its process has made no larger block before.
TEST(PixImageTiffTileBuffers, StayWithinWhatThePageShowsAndTheFileHolds)
{
    QuietLibtiff quiet;
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        uint32_t tileWidth;
        uint32_t tileLength;
        // Each tile stores all its bytes, or only the page's pixels in one.
        bool tilesWhole;
        bool decodes;
    };
    const Case cases[] = {
        // A 256 MiB tile holding 262 KB: once a 256 MiB tile buffer beside a
        // 256 MiB buffer for its row of tiles.
        {"TileWidth 65,536 on a 64 x 4096 page, its one tile the page's bytes", 64, 4096, 65536, 4096, false, false},
        {"tiles of 65,536 x 16 (1 MiB) on a 64 x 40 page, stored whole", 64, 40, 65536, 16, true, true},
    };
    // Far below the 535 MiB the first page once took, far above what either
    // needs now (a 1 MiB tile and the page's rows).
    constexpr size_t kFarBelow = 64u << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> tiles;
        if (c.tilesWhole) {
            for (uint32_t top = 0; top < c.height; top += c.tileLength) {
                std::string tile(static_cast<size_t>(c.tileWidth) * c.tileLength, '\xEE');
                for (uint32_t y = 0; y < c.tileLength; ++y) {
                    for (uint32_t x = 0; x < c.width; ++x) {
                        tile[static_cast<size_t>(y) * c.tileWidth + x] = static_cast<char>(greyLevelAt(x, top + y));
                    }
                }
                tiles.push_back(std::move(tile));
            }
        } else {
            std::string page;
            for (uint32_t y = 0; y < c.height; ++y) {
                for (uint32_t x = 0; x < c.width; ++x) {
                    page += static_cast<char>(greyLevelAt(x, y));
                }
            }
            tiles.push_back(std::move(page));
        }
        const std::string file = tiledGreyPage(c.width, c.height, c.tileWidth, c.tileLength, tiles);
        ASSERT_FALSE(file.empty());
        tiles.clear();
        const size_t peakBefore = peakWorkingSet();
        ASSERT_NE(peakBefore, 0u);
        PixImage image;
        ASSERT_EQ(decodeBytes(image, file, kTiff), c.decodes) << image.LastError();
        EXPECT_LT(peakWorkingSet() - peakBefore, kFarBelow);
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), "PixImageTIF can't allocate memory");
            continue;
        }
        ASSERT_EQ(image.Width(), static_cast<int32_t>(c.width));
        ASSERT_EQ(image.Height(), static_cast<int32_t>(c.height));
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(image.IndexAt(static_cast<int32_t>(x), static_cast<int32_t>(c.height - 1 - y)),
                          greyLevelAt(x, y))
                    << x << "," << y;
            }
        }
    }
}

TEST(PixImageTiffBroken, WarningsGoToTheLogBoundedPerFileAndNeverToStandardError)
{
    // 300 unknown tags: 3.6 KB that make libtiff warn 300 times.
    const std::string file = tiffWithUnknownTags(300);
    const testsupport::LogCapture log;
    StderrCapture standardError;
    ASSERT_TRUE(standardError.active());
    PixImage image;
    EXPECT_TRUE(decodeBytes(image, file, kTiff)) << image.LastError();
    EXPECT_EQ(standardError.text(), "");
    EXPECT_EQ(image.IndexAt(0, 1), 0x10);
    const TiffWarningLines counted = countTiffWarningLines(log.texts());
    EXPECT_EQ(counted.warnings, TiffWarningLog::kMostLogged);
    EXPECT_EQ(counted.dropNotes, 1u);
}

TEST(PixImageTiffBroken, DecodesOnSeveralThreadsEachBoundTheirOwnWarnings)
{
    const std::string file = tiffWithUnknownTags(300);
    constexpr size_t kThreads = 4;
    const testsupport::LogCapture log;
    StderrCapture standardError;
    ASSERT_TRUE(standardError.active());
    std::vector<int> decoded(kThreads, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&file, &decoded, t]() {
            PixImage image;
            decoded[t] = decodeBytes(image, file, kTiff) ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(standardError.text(), "");
    EXPECT_EQ(std::count(decoded.begin(), decoded.end(), 1), static_cast<long>(kThreads));
    const TiffWarningLines counted = countTiffWarningLines(log.texts());
    EXPECT_EQ(counted.warnings, kThreads * TiffWarningLog::kMostLogged);
    EXPECT_EQ(counted.dropNotes, kThreads);
}

TEST(PixImageTiffBroken, BrokenStructuresTable)
{
    QuietLibtiff quiet;
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
        const char* error;
    };
    const std::string good = tinyTiff(0);
    const Case cases[] = {
        {"empty", "", false, "Error encountered while opening TIFF file"},
        {"header only", good.substr(0, 8), false, "Error encountered while opening TIFF file"},
        {"directory outside the file", "II" + le16(42) + le32(0x7FFFFF00), false,
         "Error encountered while opening TIFF file"},
        {"directory linking to itself", tinyTiff(12), true, ""},
        {"strip outside the file", tinyTiff(0, 0x7FFFFFF0), true, ""},
        {"huge width", tinyTiff(0, 8, 0x7FFFFFFF), false, "PixImageTIF can't create image"},
        {"libtiff's loop to self", readWholeFile(depsTestdata(L"libtiff\\images\\test_ifd_loop_to_self.tif")), true,
         ""},
        {"libtiff's loop to first", readWholeFile(depsTestdata(L"libtiff\\images\\test_ifd_loop_to_first.tif")),
         true, ""},
    };
    for (const Case& c : cases) {
        PixImage image;
        EXPECT_EQ(decodeBytes(image, c.bytes, kTiff), c.decodes) << c.name << ": " << image.LastError();
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), c.error) << c.name;
        }
    }
    PixImage looping;
    ASSERT_TRUE(decodeBytes(looping, tinyTiff(12), kTiff));
    EXPECT_EQ(looping.Info().frameCount, 1);
    EXPECT_EQ(looping.IndexAt(0, 1), 0x10);

    // The strip outside the file is never read: its rows are black, not
    // what the memory under the bitmap held from the pictures before it.
    {
        PixImage earlier[3];
        for (PixImage& page : earlier) {
            ASSERT_TRUE(decodeBytes(page, good, kTiff));
        }
    }
    PixImage unread;
    ASSERT_TRUE(decodeBytes(unread, tinyTiff(0, 0x7FFFFFF0), kTiff));
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            EXPECT_EQ(unread.IndexAt(x, y), 0) << x << "," << y;
        }
    }
}

TEST(PixImageTiffBroken, PagesLargerThanTheFileCouldHoldAreRefusedBeforeTheyAreReserved)
{
    QuietLibtiff quiet;
    struct Case {
        const char* name;
        ClaimedPage page;
        bool decodes;
        const char* error;
    };
    const Case cases[] = {
        {"grey strip page of 10000 x 2000", {10000, 2000, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0}, false,
         "TIFF file too short for its page"},
        {"RGB page of 3000 x 2000", {3000, 2000, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0}, false,
         "TIFF file too short for its page"},
        // 8,193 one-bit samples a pixel: 1 KB of samples for each 3-byte pixel.
        {"L*a*b* page of 8,193 one-bit samples", {2000, 2000, 1, 8193, PHOTOMETRIC_CIELAB, COMPRESSION_LZW, 0},
         false, "TIFF file too short for its page"},
        {"tiles of 8192 x 8192 on a 4 x 2 page", {4, 2, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 8192},
         false, "PixImageTIF can't allocate memory"},
        {"grey page of 1000 x 1000 keeps what it has", {1000, 1000, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0},
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixImage image;
        EXPECT_EQ(decodeBytes(image, claimingTiff(c.page), kTiff), c.decodes) << image.LastError();
        if (!c.decodes) {
            EXPECT_STREQ(image.LastError(), c.error);
        }
    }
}

TEST(PixImageTiffBroken, EveryCutDecodesOrFailsWithAText)
{
    QuietLibtiff quiet;
    const std::string files[] = {tinyTiff(0), fixture(L"palette8.tif"), fixture(L"grey_tiled.tif"),
                                 fixture(L"bilevel_g4.tif")};
    for (const std::string& file : files) {
        ASSERT_FALSE(file.empty());
        const MutationTally tally = runTruncations(file, kTiff, file.size() > 3000 ? 13 : 1);
        EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
        EXPECT_GT(tally.refused, 0);
    }
}

TEST(PixImageTiffBroken, SeededMutationRun)
{
    QuietLibtiff quiet;
    std::vector<std::string> seeds = {tinyTiff(0)};
    for (const wchar_t* name : {L"palette8.tif", L"grey4.tif", L"grey_tiled.tif", L"bilevel_g4.tif",
                                L"rgb_lzw.tif", L"grey16.tif", L"rgb_strips7.tif"}) {
        seeds.push_back(fixture(name));
        ASSERT_FALSE(seeds.back().empty());
    }
    const MutationTally tally = runMutations(seeds, kTiff, 3000, 6);
    std::printf("TIFF mutation run: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.size() << " faults, first: " << tally.faults.front();
    EXPECT_GT(tally.decoded, 0);
    EXPECT_GT(tally.refused, 0);
}
