/*
 * Checks the icon encoder and decoder on files held in memory, byte by byte where the layout
 * matters. Encoding tests write a PixImage and read the result at fixed offsets, then often decode
 * it again; decoding tests assemble icons with IconBuilder, feed them through decodeIcon and look
 * at size, indices, colours, alpha and transparentIndex. Options such as frameIndex and the
 * header-only escapeCode live in the image's Info and must be set before decoding. Refused input
 * must leave a text in LastError and the target's earlier picture in place. Rows count from the
 * bottom throughout, in the files as in PixImage, so no test flips them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/format/pix_format_registry.h"
#include "image/core/pix_image.h"
#include "image/ico/pix_image_ico.h"
#include "image/stream/pix_mem_file.h"
#include "support/decoded_dump.h"
#include "support/mem_stream.h"
#include "support/temp_path.h"

namespace {

using image_test::dumpDecodedBytes;
using image_test::fillStream;

// Low byte first, as icon files store numbers. Bits above the sixteenth are dropped.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    // Low half first: 0x12345678 becomes 78 56 34 12.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The casts to BYTE matter where char is signed: 0xFF would otherwise widen to 0xFFFFFFFF and
// flood the upper bits. The caller must make sure that at + 1 lies inside the string.
uint32_t get16(const std::string& bytes, size_t at)
{
    return static_cast<BYTE>(bytes[at]) | (static_cast<BYTE>(bytes[at + 1]) << 8);
}

uint32_t get32(const std::string& bytes, size_t at)
{
    return get16(bytes, at) | (get16(bytes, at + 2) << 16);
}

// Icon files built entry by entry.
class IconBuilder {
public:
    // A bitmap entry: info header (height doubled), palette, colour rows and
    // mask rows exactly as given (bottom-up, padded by the caller).
    IconBuilder& bitmap(int width, int height, uint16_t bits, const std::vector<RGBQUAD>& palette,
                        const std::string& colour, const std::string& mask, uint32_t clrUsed = 0)
    {
        // The data is put together without checks, so a caller can pass an empty mask or a wrong
        // size on purpose.
        std::string data;
        put32(data, 40);
        put32(data, static_cast<uint32_t>(width));
        put32(data, static_cast<uint32_t>(height * 2));
        put16(data, 1);
        put16(data, bits);
        put32(data, 0);
        // Counts the colour rows alone; the mask that follows is not included.
        put32(data, static_cast<uint32_t>(colour.size()));
        put32(data, 0);
        put32(data, 0);
        put32(data, clrUsed);
        put32(data, 0);
        for (const RGBQUAD& entry : palette) {
            // RGBQUAD lies in memory as blue, green, red, reserved, the order the file's palette
            // uses, so each entry is copied as it is.
            data.append(reinterpret_cast<const char*>(&entry), 4);
        }
        data += colour;
        data += mask;
        // The directory has one byte for each side, so 256 wraps to 0 here while the info header
        // keeps the full value.
        return raw(static_cast<BYTE>(width), static_cast<BYTE>(height), bits, data);
    }

    // Adds an entry whose data need not be a bitmap and whose directory sides may disagree with
    // it. Returning the builder lets entries be chained; their order is the frame order.
    IconBuilder& raw(BYTE width, BYTE height, uint16_t bits, const std::string& data)
    {
        entries_.push_back({width, height, bits, data});
        return *this;
    }

    std::string build(uint16_t type = 1) const
    {
        std::string file;
        put16(file, 0);
        put16(file, type);
        put16(file, static_cast<uint32_t>(entries_.size()));
        // Picture data starts after the 6-byte file header and 16 bytes for each entry: at 22 for
        // one entry, at 54 for three.
        uint32_t offset = static_cast<uint32_t>(6 + 16 * entries_.size());
        for (const Entry& entry : entries_) {
            file += static_cast<char>(entry.width);
            file += static_cast<char>(entry.height);
            // The colour count and the reserved byte, both left 0.
            file += '\0';
            file += '\0';
            put16(file, 1);
            put16(file, entry.bits);
            put32(file, static_cast<uint32_t>(entry.data.size()));
            put32(file, offset);
            // Data blocks follow each other without gaps, in the order of the second loop below;
            // both loops must walk the entries alike or the offsets point at the wrong picture.
            offset += static_cast<uint32_t>(entry.data.size());
        }
        for (const Entry& entry : entries_) {
            file += entry.data;
        }
        return file;
    }

private:
    struct Entry {
        BYTE width;
        BYTE height;
        uint16_t bits;
        std::string data;
    };
    std::vector<Entry> entries_;
};

std::vector<RGBQUAD> distinctPalette(size_t count)
{
    std::vector<RGBQUAD> palette(count);
    for (size_t i = 0; i < count; ++i) {
        // The initialiser runs blue, green, red: entry 35 has blue 35, green 105 and red 220.
        // Green wraps from entry 86 on (258 becomes 2), but blue and red stay distinct for up to
        // 256 entries.
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), 0};
    }
    return palette;
}

// 8-bit rows of `width` indices, each padded to 4 bytes.
std::string indexRows(int width, int height, BYTE (*indexOf)(int x, int y))
{
    std::string rows;
    // Rounds up to whole groups of four: width 3 gives 4 bytes, width 8 stays 8.
    const int stride = (width + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            rows += static_cast<char>(x < width ? indexOf(x, y) : 0);
        }
    }
    return rows;
}

// Mask rows (4 bytes each for widths up to 32) with the given pixels set.
std::string maskRows(int width, int height, bool (*masked)(int x, int y))
{
    std::string rows;
    // One bit for each pixel, rounded up to 32 bits: width 3 takes 4 bytes, width 48 takes 8.
    const int rowBytes = (width + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<size_t>(rowBytes), '\0');
        for (int x = 0; x < width; ++x) {
            if (masked(x, y)) {
                // The leftmost pixel is the highest bit, so x = 3 sets 0x10 in the first byte.
                row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
        rows += row;
    }
    return rows;
}

// Type 5 names the icon format outright, so its own error texts come through. Type 0 leaves the
// choice to the format detection, which answers failures with a general text.
bool decodeIcon(PixImage& image, const std::string& file, uint32_t type = 5)
{
    dumpDecodedBytes(file);
    PixMemFile stream;
    fillStream(stream, file);
    return image.Decode(&stream, type);
}

// The bytes are returned even when encoding fails, so a test can check that nothing was written.
std::string encodeIcon(PixImage& image, bool* encoded = nullptr)
{
    PixMemFile out;
    out.OpenBuffer();
    const bool ok = image.Encode(&out, 5);
    if (encoded != nullptr) {
        *encoded = ok;
    }
    return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.TotalSize()));
}

// The registry can list a format without an encoder, so both the entry and its encode function are
// tested.
bool pngEncoderBuilt()
{
    const PixFormatEntry* png = PixFormatRegistry::BuiltIn().Find(4);
    return png != nullptr && png->encode != nullptr;
}

TEST(PixImageIcoEncode, AlphaPictureIsWrittenAsThirtyTwoBitsWithAMatchingMask)
{
    PixImage image(48, 48, 24, 1);
    ASSERT_TRUE(image.EnsureAlphaPlane());
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            image.PutPixelColor(x, y, RGB(x, y, 7));
            // Alpha is 0 on the diagonal and in the last column and 128 elsewhere. The
            // half-transparent pixels show that only alpha 0 sets a mask bit.
            image.PutAlpha(x, y, (x == y || x == 47) ? 0 : 128);
        }
    }
    bool encoded = false;
    const std::string file = encodeIcon(image, &encoded);
    ASSERT_TRUE(encoded);
    // 22 bytes of header and directory, then 40 for the info header, 48 * 48 * 4 = 9216 for the
    // colours and 48 mask rows of 8 bytes = 384, together 9640.
    ASSERT_EQ(file.size(), 22u + 9640u);
    EXPECT_EQ(get16(file, 0), 0u);
    EXPECT_EQ(get16(file, 2), 1u);
    EXPECT_EQ(get16(file, 4), 1u);
    EXPECT_EQ(static_cast<BYTE>(file[6]), 48);
    EXPECT_EQ(static_cast<BYTE>(file[7]), 48);
    EXPECT_EQ(get16(file, 12), 32u);
    EXPECT_EQ(get32(file, 14), 9640u);
    EXPECT_EQ(get32(file, 18), 22u);
    EXPECT_EQ(get32(file, 22), 40u);
    EXPECT_EQ(get32(file, 26), 48u);
    // The info header's height counts colour and mask rows together, 2 * 48.
    EXPECT_EQ(get32(file, 30), 96u);
    EXPECT_EQ(get16(file, 36), 32u);
    EXPECT_EQ(get32(file, 42), 9216u);

    const size_t pixels = 22 + 40;
    const size_t mask = pixels + 9216;
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 48; ++x) {
            // No row is flipped, as both sides start at the bottom. Pixel (20, 30) lies at 62 +
            // (30 * 48 + 20) * 4 = 5902, stored as blue, green, red, alpha.
            const size_t quad = pixels + (static_cast<size_t>(y) * 48 + x) * 4;
            ASSERT_EQ(static_cast<BYTE>(file[quad]), 7);
            ASSERT_EQ(static_cast<BYTE>(file[quad + 1]), y);
            ASSERT_EQ(static_cast<BYTE>(file[quad + 2]), x);
            ASSERT_EQ(static_cast<BYTE>(file[quad + 3]), image.AlphaAt(x, y));
            // 48 bits fill 6 bytes and the row is padded to 8, hence the step of y * 8.
            const bool bit = (static_cast<BYTE>(file[mask + y * 8 + x / 8]) >> (7 - x % 8)) & 1;
            ASSERT_EQ(bit, image.AlphaAt(x, y) == 0) << x << "," << y;
        }
    }

    PixImage back(0);
    ASSERT_TRUE(decodeIcon(back, file));
    EXPECT_EQ(back.TypeId(), 5u);
    ASSERT_NE(back.AlphaPlane(), nullptr);
    // The plane holds one byte for each pixel, and the value 128 must come back exactly, not as
    // the mask's on or off.
    EXPECT_EQ(0, std::memcmp(back.AlphaPlane(), image.AlphaPlane(), 48 * 48));
    EXPECT_EQ(back.ColorAt(20, 30, false).rgbRed, 20);
}

TEST(PixImageIcoEncode, TransparentPaletteEntryIsWrittenBlackAndRestored)
{
    PixImage image(16, 16, 4, 1);
    for (uint32_t i = 0; i < 16; ++i) {
        image.StorePaletteEntry(i, static_cast<BYTE>(10 + i), static_cast<BYTE>(20 + i), static_cast<BYTE>(30 + i));
    }
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // Indices 0 to 6 are used, so the transparent index 5 occurs, and neighbours with
            // other indices check that they stay unmasked.
            image.PutPixelIndex(x, y, static_cast<BYTE>((x + y) % 7));
        }
    }
    image.Info().transparentIndex = 5;
    // Copied before encoding, which blanks the entry for a while in the picture's own palette.
    const RGBQUAD entryFive = image.LoadPaletteEntry(5);

    bool encoded = false;
    const std::string file = encodeIcon(image, &encoded);
    ASSERT_TRUE(encoded);
    // Info header, 16 palette entries of 4 bytes, 16 colour rows of 8 bytes and 16 mask rows of 4
    // bytes.
    EXPECT_EQ(get32(file, 14), 40u + 64u + 128u + 64u);
    const size_t palette = 22 + 40;
    // Where the mask bit is set an icon's colour is combined with the screen by XOR, so only black
    // lets the background through unchanged.
    EXPECT_EQ(get32(file, palette + 5 * 4), 0u);
    // Entry 4 keeps its red of 10 + 4: only the transparent entry is blanked.
    EXPECT_EQ(static_cast<BYTE>(file[palette + 4 * 4 + 2]), 14);
    // Restored in memory after the write.
    EXPECT_EQ(std::memcmp(&entryFive, image.PaletteAddress() + 5, 4), 0);

    const size_t mask = palette + 64 + 128;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool bit = (static_cast<BYTE>(file[mask + y * 4 + x / 8]) >> (7 - x % 8)) & 1;
            ASSERT_EQ(bit, (x + y) % 7 == 5) << x << "," << y;
        }
    }
}

TEST(PixImageIcoEncode, LargePicturesGoAsEmbeddedPng)
{
    // One size has both sides over 255, the other only its width; a single side is enough to
    // switch to PNG.
    for (const auto& size : {std::pair<int, int>{256, 256}, std::pair<int, int>{300, 16}}) {
        SCOPED_TRACE(size.first);
        PixImage image(size.first, size.second, 24, 1);
        image.FillWithIndex(90);
        bool encoded = false;
        const std::string file = encodeIcon(image, &encoded);
        // This build may lack the PNG encoder, and the icon encoder depends on it for these sizes.
        // The failure must then be reported and the stream left empty.
        if (!pngEncoderBuilt()) {
            // Without a PNG writer no broken icon is written and called done.
            EXPECT_FALSE(encoded);
            EXPECT_STREQ(image.LastError(), "Encode: Unknown format");
            EXPECT_TRUE(file.empty());
            continue;
        }
        ASSERT_TRUE(encoded);
        EXPECT_EQ(file[6], '\0');
        // The height byte is 0 for the 300 x 16 picture too, although 16 would fit.
        EXPECT_EQ(file[7], '\0');
        EXPECT_EQ(get32(file, 14), file.size() - 22);
        // The PNG signature starts at 22 with a byte that is not a letter, so its name begins at
        // 23.
        EXPECT_EQ(file.substr(23, 3), "PNG");
    }
}

TEST(PixImageIcoEncode, NothingToWriteIsRefused)
{
    PixImage empty(0);
    PixMemFile out;
    out.OpenBuffer();
    EXPECT_FALSE(empty.Encode(&out, 5));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    EXPECT_EQ(out.TotalSize(), 0);

    // Calls the format class directly with neither stream nor picture. The text names the stream,
    // so that check comes before the one for a picture.
    PixImageICO encoder;
    EXPECT_FALSE(encoder.Encode(nullptr));
    EXPECT_STREQ(encoder.LastError(), "null file handler");
}

TEST(PixImageIcoEncode, EncodeToFileOfAnEmptyImageLeavesAnEmptyFile)
{
    image_test::TempPath path;
    // The old content makes the effect visible: the file is emptied when it is opened, before the
    // encoder finds that there is nothing to write.
    image_test::writeWholeFile(path.str(), "previous");
    PixImage empty(0);
    EXPECT_FALSE(empty.EncodeToFile(path.c_str(), 5));
    EXPECT_STREQ(empty.LastError(), "null image!!!");
    EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    EXPECT_EQ(image_test::readWholeFile(path.str()), "");
}

TEST(PixImageIcoEncode, FileRoundTripOfAOneBitPicture)
{
    image_test::TempPath path;
    PixImage image(20, 3, 1, 1);
    // Rows 0 and 2 stay at index 0; only the middle row alternates. Twenty pixels also end in the
    // middle of a byte.
    image.FillWithIndex(0);
    image.StorePaletteEntry(1, 255, 255, 255);
    for (int32_t x = 0; x < 20; ++x) {
        image.PutPixelIndex(x, 1, static_cast<BYTE>(x % 2));
    }
    ASSERT_TRUE(image.EncodeToFile(path.c_str(), 5));
    PixImage back(0);
    // Type 0 makes the decoder recognise the icon from its content.
    ASSERT_TRUE(back.DecodeFromFile(path.c_str(), 0));
    EXPECT_EQ(back.TypeId(), 5u);
    EXPECT_EQ(back.BitCount(), 1u);
    for (int32_t x = 0; x < 20; ++x) {
        EXPECT_EQ(back.IndexAt(x, 1), x % 2) << x;
    }
    // An icon with no masked pixel must not gain an alpha plane.
    EXPECT_EQ(back.AlphaPlane(), nullptr);
}

// Three entries of 1, 2 and 3 pixels square, index 1 everywhere.
std::string threeEntryIcon()
{
    // The side tells the entries apart: the decoded width alone shows which one was chosen. The
    // 3-pixel entry comes last, so cutting the file's end damages only that one.
    IconBuilder builder;
    for (int side = 1; side <= 3; ++side) {
        builder.bitmap(side, side, 8, distinctPalette(256),
                       indexRows(side, side, [](int, int) -> BYTE { return 1; }),
                       maskRows(side, side, [](int, int) { return false; }));
    }
    return builder.build();
}

TEST(PixImageIcoDecode, FrameIndexChoosesTheEntry)
{
    PixImage image(0);
    image.Info().frameIndex = 2;
    ASSERT_TRUE(decodeIcon(image, threeEntryIcon()));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.Info().frameCount, 3);
    EXPECT_EQ(image.IndexAt(2, 2), 1);

    // One past the end and a negative index. The entry count is still reported, while the 2 x 2
    // picture already in the target stays.
    for (int32_t index : {3, -1}) {
        PixImage kept(2, 2, 24, 1);
        kept.Info().frameIndex = index;
        EXPECT_FALSE(decodeIcon(kept, threeEntryIcon())) << index;
        EXPECT_STREQ(kept.LastError(), "PixImageICO: no such image in the icon");
        EXPECT_EQ(kept.Info().frameCount, 3);
        EXPECT_EQ(kept.Width(), 2);
    }
}

TEST(PixImageIcoDecode, HeaderOnlyAnswersTheEntrySize)
{
    PixImage image(0);
    image.Info().escapeCode = -1;
    // The size must come from the chosen entry, 2 x 2, not from the first.
    image.Info().frameIndex = 1;
    ASSERT_TRUE(decodeIcon(image, threeEntryIcon()));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.TypeId(), 5u);
    EXPECT_FALSE(image.HasDib());
}

TEST(PixImageIcoDecode, ThirtyTwoBitIconWithClearMaskKeepsItsAlpha)
{
    std::string quads;
    const BYTE alphas[4] = {0, 100, 255, 7};
    for (int i = 0; i < 4; ++i) {
        // Stored as blue, green, red, alpha, so pixel 3 is blue 30, green 60, red 90 with alpha 7.
        quads += std::string{char(10 * i), char(20 * i), char(30 * i), static_cast<char>(alphas[i])};
    }
    const std::string file =
        IconBuilder().bitmap(2, 2, 32, {}, quads, maskRows(2, 2, [](int, int) { return false; })).build();
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, file));
    // A 32-bit entry is split into a 24-bit picture and a separate alpha plane.
    EXPECT_EQ(image.BitCount(), 24u);
    ASSERT_NE(image.AlphaPlane(), nullptr);
    // The mask bit is clear here, yet alpha 0 stays 0: the mask does not make the pixel opaque.
    EXPECT_EQ(image.AlphaAt(0, 0), 0);
    EXPECT_EQ(image.AlphaAt(1, 0), 100);
    EXPECT_EQ(image.AlphaAt(0, 1), 255);
    EXPECT_EQ(image.AlphaAt(1, 1), 7);
    EXPECT_EQ(image.ColorAt(1, 1, false).rgbRed, 90);
}

// 2 x 2 mask rows with pixel i (x = i % 2, stored row i / 2) set for bit i.
std::string twoByTwoMask(unsigned bits)
{
    // Two rows of four bytes. Bits 0x7 set pixels 0, 1 and 2, which gives 0xC0 in the first row
    // and 0x80 in the second.
    std::string rows(8, '\0');
    for (unsigned i = 0; i < 4; ++i) {
        if ((bits >> i) & 1) {
            rows[4 * (i / 2)] |= static_cast<char>(0x80 >> (i % 2));
        }
    }
    return rows;
}

TEST(PixImageIcoDecode, ThirtyTwoBitEntryIsDrawnByItsAlphaUnlessItsAlphaIsEmpty)
{
    // One 2 x 2 entry and what it must decode to. A single alpha byte other than 0 makes the alpha
    // channel count and the mask is ignored; with all four at 0 the mask decides instead.
    struct Row {
        const char* name;
        BYTE alpha[4];
        std::string mask;
        BYTE expectedAlpha[4];
        // True when a full mask over empty alpha also inverts the colours.
        bool inverted;
    };
    // In the second row the mask 0xA covers pixels 1 and 3, yet pixel 3 keeps its alpha of 9. In
    // the fourth row the mask covers pixel 0 alone, so that one becomes 0 and the others 255.
    const std::vector<Row> rows = {
        // pamtowinicon sets the bit wherever alpha is below 255.
        {"soft alpha under set bits", {0, 1, 254, 255}, twoByTwoMask(0x7), {0, 1, 254, 255}, false},
        {"one alpha byte set", {0, 0, 0, 9}, twoByTwoMask(0xA), {0, 0, 0, 9}, false},
        {"a full mask over alpha", {0, 80, 160, 255}, std::string(8, '\xFF'), {0, 80, 160, 255}, false},
        // An empty alpha channel is no alpha: the mask alone says what shows.
        {"empty alpha, some bits set", {0, 0, 0, 0}, twoByTwoMask(0x1), {0, 255, 255, 255}, false},
        {"empty alpha, no bit set", {0, 0, 0, 0}, twoByTwoMask(0), {255, 255, 255, 255}, false},
        {"empty alpha, no mask", {0, 0, 0, 0}, "", {255, 255, 255, 255}, false},
        {"empty alpha, full mask", {0, 0, 0, 0}, std::string(8, '\xFF'), {0, 0, 0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string quads;
        for (int i = 0; i < 4; ++i) {
            quads += std::string{char(10 * i), char(20 * i), char(30 * i), static_cast<char>(row.alpha[i])};
        }
        PixImage image(0);
        ASSERT_TRUE(decodeIcon(image, IconBuilder().bitmap(2, 2, 32, {}, quads, row.mask).build()));
        // Inversion leaves index 0 as the transparent one; the other cases leave -1, meaning none.
        EXPECT_EQ(image.Info().transparentIndex, row.inverted ? 0 : -1);
        for (int i = 0; i < 4; ++i) {
            // A picture without an alpha plane is opaque.
            const BYTE alpha = image.AlphaPlane() != nullptr ? image.AlphaAt(i % 2, i / 2) : 255;
            EXPECT_EQ(alpha, row.expectedAlpha[i]) << "pixel " << i;
            const RGBQUAD colour = image.ColorAt(i % 2, i / 2, false);
            // Pixel 3 has red 90 and blue 30, or 165 and 225 when inverted.
            EXPECT_EQ(colour.rgbRed, row.inverted ? 255 - 30 * i : 30 * i) << "pixel " << i;
            EXPECT_EQ(colour.rgbBlue, row.inverted ? 255 - 10 * i : 10 * i) << "pixel " << i;
        }
    }
}

TEST(PixImageIcoDecode, ThirtyTwoBitEntryWithoutMaskIsNotMaskedByWhatFollowsIt)
{
    // 8 x 2 quads whose entry ends after its colour data, with no AND mask.
    // The bytes after it would mask pixels 2 and 4 of row 0 (a BITMAPINFOHEADER
    // starts 28 00 00 00) or, all 0xFF, invert the picture.
    std::string quads;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Colour and alpha differ along x and y, so swapped channels or rows cannot pass. The
            // largest alpha is 100 + 70 + 1 = 171, within a byte.
            quads += std::string{char(10 * x), char(20 * y), char(x + y), static_cast<char>(100 + 10 * x + y)};
        }
    }
    // The second entry's info header lies directly behind the first entry's quads, exactly where a
    // mask would be.
    const std::string nextEntry = IconBuilder()
                                      .bitmap(8, 2, 32, {}, quads, "")
                                      .bitmap(1, 1, 8, distinctPalette(256), std::string(4, '\x01'),
                                              std::string(4, '\0'))
                                      .build();
    // Eight bytes are a whole mask for 8 x 2 pixels, two rows of four. Read as one, it would cover
    // the entire picture.
    const std::string trailingOnes = IconBuilder().bitmap(8, 2, 32, {}, quads, "").build() + std::string(8, '\xFF');
    for (const std::string& file : {nextEntry, trailingOnes}) {
        PixImage image(0);
        ASSERT_TRUE(decodeIcon(image, file));
        ASSERT_EQ(image.Width(), 8);
        ASSERT_NE(image.AlphaPlane(), nullptr);
        // An index of 0 here would mean that the trailing bytes were taken for a full mask.
        EXPECT_EQ(image.Info().transparentIndex, -1);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                ASSERT_EQ(image.AlphaAt(x, y), 100 + 10 * x + y) << x << "," << y;
                const RGBQUAD colour = image.ColorAt(x, y, false);
                ASSERT_EQ(colour.rgbBlue, 10 * x);
                ASSERT_EQ(colour.rgbGreen, 20 * y);
                ASSERT_EQ(colour.rgbRed, x + y);
            }
        }
    }
}

TEST(PixImageIcoDecode, MaskedPixelsOfAPaletteIconMoveToTheHighestUnusedIndex)
{
    // Indices 0..3 in use; the masked pixels show two different colours.
    const std::string file =
        IconBuilder()
            .bitmap(8, 4, 8, distinctPalette(256), indexRows(8, 4, [](int x, int) -> BYTE { return x % 4; }),
                    maskRows(8, 4, [](int x, int y) { return y == 0 && x < 2; }))
            .build();
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, file));
    // Pixels 0 and 1 of the first row share no colour, so neither of their indices could stand for
    // both. Index 255 is the highest one no pixel uses and takes them over.
    EXPECT_EQ(image.Info().transparentIndex, 255);
    EXPECT_EQ(image.AlphaPlane(), nullptr);
    EXPECT_EQ(image.IndexAt(0, 0), 255);
    EXPECT_EQ(image.IndexAt(1, 0), 255);
    EXPECT_EQ(image.IndexAt(2, 0), 2);
    // Only masked pixels are moved: index 0 in the second row keeps its value and stays opaque.
    EXPECT_EQ(image.IndexAt(0, 1), 0);
}

TEST(PixImageIcoDecode, OneSharedMaskedColourBecomesTheTransparentOneWhenNoIndexIsFree)
{
    // All 256 indices in use (16 x 16 distinct), one masked pixel.
    const std::string file =
        IconBuilder()
            .bitmap(16, 16, 8, distinctPalette(256),
                    indexRows(16, 16, [](int x, int y) -> BYTE { return static_cast<BYTE>(16 * y + x); }),
                    maskRows(16, 16, [](int x, int y) { return x == 3 && y == 2; }))
            .build();
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, file));
    // The masked pixel (3, 2) has index 16 * 2 + 3 = 35. No other pixel uses it, so making the
    // index itself transparent hides nothing else.
    EXPECT_EQ(image.Info().transparentIndex, 35);
    EXPECT_EQ(image.Info().transparentColor.rgbRed, 255 - 35);
    EXPECT_EQ(image.AlphaPlane(), nullptr);
}

TEST(PixImageIcoDecode, TrueColourIconTakesItsMaskAsAlpha)
{
    std::string rows;
    for (int y = 0; y < 2; ++y) {
        // Two pixels of 3 bytes, then 2 bytes of padding to reach a multiple of 4.
        rows += std::string{1, 2, 3, 4, 5, 6, 0, 0};
    }
    const std::string file =
        IconBuilder().bitmap(2, 2, 24, {}, rows, maskRows(2, 2, [](int x, int y) { return x == 1 && y == 0; })).build();
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, file));
    ASSERT_NE(image.AlphaPlane(), nullptr);
    EXPECT_EQ(image.AlphaAt(1, 0), 0);
    EXPECT_EQ(image.AlphaAt(0, 0), 255);
    // Without a palette the transparency lives in the alpha plane, and no index stands for it.
    EXPECT_EQ(image.Info().transparentIndex, -1);
}

TEST(PixImageIcoDecode, TransparencyOfThePreviousPictureDoesNotStick)
{
    const std::string file =
        IconBuilder().bitmap(2, 2, 8, distinctPalette(256), indexRows(2, 2, [](int, int) -> BYTE { return 1; }),
                             maskRows(2, 2, [](int, int) { return false; })).build();
    // The target starts with transparency on index 1, the very index that fills the icon. If the
    // setting survived, the whole new picture would count as transparent.
    PixImage image(4, 4, 8, 1);
    image.Info().transparentIndex = 1;
    image.Info().paletteHasAlpha = true;
    image.Info().transparentColor = RGBQUAD{1, 2, 3, 4};
    ASSERT_TRUE(decodeIcon(image, file));
    EXPECT_EQ(image.Info().transparentIndex, -1);
    EXPECT_FALSE(image.Info().paletteHasAlpha);
    EXPECT_EQ(image.IndexAt(0, 0), 1);
}

TEST(PixImageIcoDecode, FullMaskInvertsTheColours)
{
    // maskRows sets only the two pixel bits, 0xC0; the replace call then turns the row's padding
    // bits on as well, so all four bytes are 0xFF.
    const std::string file =
        IconBuilder()
            .bitmap(2, 1, 8, distinctPalette(256), indexRows(2, 1, [](int, int) -> BYTE { return 4; }),
                    maskRows(2, 1, [](int, int) { return true; }).replace(0, 4, 4, '\xFF'))
            .build();
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, file));
    EXPECT_EQ(image.Info().transparentIndex, 0);
    // Entry 4 starts with red 251 and blue 4. Inverting the palette swaps them to red 4 and blue
    // 251.
    EXPECT_EQ(image.LoadPaletteEntry(4).rgbRed, 255 - (255 - 4));
    EXPECT_EQ(image.LoadPaletteEntry(4).rgbBlue, 255 - 4);
}

TEST(PixImageIcoDecode, UnknownTypeFindsTheIcon)
{
    PixImage image(0);
    ASSERT_TRUE(decodeIcon(image, threeEntryIcon(), 0));
    EXPECT_EQ(image.TypeId(), 5u);
    // The frame index was not set, so the first entry, one pixel wide, is read.
    EXPECT_EQ(image.Width(), 1);
}

TEST(PixImageIcoDecode, MaskCutShortStillDecodes)
{
    std::string file = threeEntryIcon();
    // The last entry's mask is 3 rows of 4 bytes. Cutting 6 of the 12 leaves one and a half rows,
    // while the colour rows stay complete.
    file.resize(file.size() - 6);
    PixImage image(0);
    image.Info().frameIndex = 2;
    ASSERT_TRUE(decodeIcon(image, file));
    EXPECT_EQ(image.Width(), 3);
}

// A damaged file with the exact text the icon decoder must report for it.
struct BrokenIcon {
    const char* name;
    std::string bytes;
    const char* message;
};

// Takes the bytes by value, so the sound file stays unchanged and calls can be nested to alter two
// places.
std::string withByte(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

TEST(PixImageIcoDecode, BrokenFilesFailWithATextAndLeaveTheTargetAlone)
{
    const std::string good = threeEntryIcon();
    const std::string oneEntry =
        IconBuilder().bitmap(2, 2, 8, distinctPalette(256), indexRows(2, 2, [](int, int) -> BYTE { return 0; }),
                             maskRows(2, 2, [](int, int) { return false; }))
            .build();
    std::string hugePalette = oneEntry;
    // Byte 32 of the info header holds the number of palette colours. With all bits set, its size
    // in bytes no longer fits in 32 bits, so a plain multiplication would wrap.
    hugePalette.replace(22 + 32, 4, "\xFF\xFF\xFF\xFF");
    // Offsets count from the file's start: the directory entry at 6, the info header at 22, the
    // palette at 62 and the pixels at 1086. Byte 14 is the low byte of the entry's size 1080
    // (0x438); 0x2C makes it 1068, which leaves 4 of the 8 pixel bytes. Byte 21 is the top byte of
    // the data offset, so 0x40 moves it far past the end.
    const BrokenIcon rows[] = {
        {"empty", "", "PixImageICO: not an icon file"},
        {"three bytes", good.substr(0, 3), "PixImageICO: not an icon file"},
        {"reserved not zero", withByte(good, 0, 1), "PixImageICO: not an icon file"},
        {"unknown file type", withByte(good, 2, 3), "PixImageICO: not an icon file"},
        {"no entries", std::string("\0\0\1\0\0\0", 6), "PixImageICO: no such image in the icon"},
        {"directory cut", good.substr(0, 6 + 16 + 8), "PixImageICO: not an icon file"},
        {"offset past the end", withByte(oneEntry, 21, 0x40), "PixImageICO: truncated image data"},
        {"info header cut", oneEntry.substr(0, 22 + 20), "PixImageICO: truncated image data"},
        {"palette cut", oneEntry.substr(0, 22 + 40 + 100), "PixImageICO: truncated image data"},
        {"pixels cut", oneEntry.substr(0, 22 + 40 + 1024 + 3), "PixImageICO: truncated image data"},
        {"palette count past the file", hugePalette, "PixImageICO: truncated image data"},
        {"entry shorter than its pixels", withByte(oneEntry, 14, 0x2C), "PixImageICO: truncated image data"},
        // A side 0 in the directory is the header's; 0 there too is no size.
        {"width zero in the directory and the header", withByte(withByte(oneEntry, 6, 0), 22 + 4, 0),
         "PixImageICO: truncated image data"},
    };
    for (const BrokenIcon& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage kept(3, 3, 24, 1);
        kept.FillWithIndex(9);
        // The address is compared as well as the pixels: the old buffer itself must stay, not a
        // copy with the same content.
        BYTE* dib = kept.Dib();
        EXPECT_FALSE(decodeIcon(kept, row.bytes, 5));
        EXPECT_STREQ(kept.LastError(), row.message);
        EXPECT_EQ(kept.Dib(), dib);
        EXPECT_EQ(kept.TypeId(), 1u);
        EXPECT_EQ(kept.IndexAt(0, 0), 0);
        // The fill sets each colour byte to 9, so any channel shows whether the old pixels
        // survived.
        EXPECT_EQ(kept.ColorAt(2, 2, false).rgbRed, 9);

        // With type 0 no format accepts the bytes, so the icon decoder's own text is replaced by
        // the general one. The target must survive this route too.
        EXPECT_FALSE(decodeIcon(kept, row.bytes, 0));
        EXPECT_STREQ(kept.LastError(), "Decode: Unknown or wrong format");
        EXPECT_EQ(kept.Dib(), dib);
    }
}

TEST(PixImageIcoDecode, ADirectorySideOfZeroIsTheBitmapHeadersSide)
{
    // 3 x 2 indices, each pixel its own; the directory's bytes sit at 6 and 7.
    const std::string stated =
        IconBuilder()
            .bitmap(3, 2, 8, distinctPalette(256), indexRows(3, 2, [](int x, int y) -> BYTE { return x + 3 * y; }),
                    maskRows(3, 2, [](int, int) { return false; }))
            .build();
    // The file with its true sides serves as the reference, so each altered directory must give
    // the same picture.
    PixImage expected(0);
    ASSERT_TRUE(decodeIcon(expected, stated));
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"width 0, as Qt writes 256 beside a smaller height", withByte(stated, 6, 0)},
        {"height 0", withByte(stated, 7, 0)},
        {"both 0", withByte(withByte(stated, 6, 0), 7, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PixImage image(0);
        ASSERT_TRUE(decodeIcon(image, row.bytes)) << image.LastError();
        ASSERT_EQ(image.Width(), 3);
        ASSERT_EQ(image.Height(), 2);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x) {
                EXPECT_EQ(image.IndexAt(x, y), expected.IndexAt(x, y)) << x << "," << y;
            }
        }

        // The header-only request has to look into the info header as well, since the directory's
        // zeros would otherwise be reported as the size.
        PixImage header(0);
        header.Info().escapeCode = -1;
        ASSERT_TRUE(decodeIcon(header, row.bytes));
        EXPECT_EQ(header.Width(), 3);
        EXPECT_EQ(header.Height(), 2);
    }
}

TEST(PixImageIcoDecode, EmbeddedPngThatCannotBeReadIsAFailure)
{
    // Starts with the PNG signature, so the entry is taken for a PNG, but no chunk follows that
    // could be read.
    const std::string file = IconBuilder().raw(0, 0, 32, "\x89PNG\r\n\x1a\n but nothing more").build();
    PixImage kept(2, 2, 24, 1);
    BYTE* dib = kept.Dib();
    EXPECT_FALSE(decodeIcon(kept, file));
    // The wording is left open, because it comes from whatever stopped the embedded picture from
    // being read.
    EXPECT_STRNE(kept.LastError(), "");
    EXPECT_EQ(kept.Dib(), dib);

    // The header-only request still answers the entry's size.
    PixImage header(0);
    // With the header-only flag the broken PNG data does not make the call fail.
    header.Info().escapeCode = -1;
    EXPECT_TRUE(decodeIcon(header, file));
    EXPECT_EQ(header.TypeId(), 5u);
}

}  // namespace
