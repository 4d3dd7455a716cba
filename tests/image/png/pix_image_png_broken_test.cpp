// Truncated and corrupted PNG files: each fails with a message (or, where
// libpng's policy is to drop a broken ancillary chunk, decodes without it),
// and the image decoded into keeps its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "support/format_ids.h"
#include "support/png_fixtures.h"

namespace {

using namespace image_test;

// Any non-empty text: the wording is libpng's or zlib's.
constexpr char kLibraryText[] = "*";

// One damaged file and its expected outcome. The message takes three forms: null for a file that
// still decodes, kLibraryText for any non-empty message, and otherwise the exact text.
struct Broken {
    std::string name;
    std::string bytes;
    const char* message;  // null: the file decodes
};

// Builds the intact 16 x 8 palette picture that the damaged files are mostly cut or patched from.
// It carries PLTE, tRNS, pHYs and tEXt as well as the required chunks, so the cuts fall in
// critical and ancillary chunks alike.
std::string sampleFile()
{
    PngSpec file;
    file.width = 16;
    file.height = 8;
    file.colorType = 3;
    file.bitDepth = 8;
    for (int i = 0; i < 16; ++i) {
        file.plte += std::string{static_cast<char>(i * 16), static_cast<char>(255 - i), static_cast<char>(i)};
    }
    // Two alpha bytes for 16 colours: entry 0 is fully transparent and entry 1 about half. PNG
    // treats the entries without a byte as opaque.
    file.trns = std::string{0, static_cast<char>(128)};
    // 2835 pixels per metre, unit 1, is 2835 x 0.0254 = 72 dpi when rounded, the value the intact
    // sample is checked for.
    file.phys = physData(2835, 2835, 1);
    file.extra = pngChunk("tEXt", std::string("Comment") + '\0' + "a few words");
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 16; ++x) {
            row += static_cast<char>((x + y) % 16);
        }
        file.rows.push_back(row);
    }
    return buildPng(file);
}

// Finds the first chunk of a type. If there is none it returns the first chunk of the file, so a
// mistyped name would quietly damage IHDR instead. The result refers into the vector, which must
// outlive it, and an empty vector is not allowed.
const PngChunk& chunkOf(const std::vector<PngChunk>& chunks, const char* type)
{
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == type) {
            return chunk;
        }
    }
    return chunks.front();
}

std::string withCrcBroken(const std::string& file, const PngChunk& chunk)
{
    std::string broken = file;
    // The last byte of a chunk belongs to its CRC. XOR with 0x55 changes it whatever its value,
    // and the file keeps its length, so offsets found earlier stay valid.
    broken[chunk.end() - 1] = static_cast<char>(broken[chunk.end() - 1] ^ 0x55);
    return broken;
}

// Swaps IHDR for one with another size and format and leaves the other chunks as they are, so the
// pixel data no longer has to fit the header. The parameters take colour type before bit depth,
// while the 13 data bytes hold them the other way round.
std::string withSize(const std::string& file, uint32_t width, uint32_t height, char colorType = 2,
                     char bitDepth = 8)
{
    const PngChunk ihdr = pngChunks(file).front();
    std::string changed = file;
    const std::string data = be32(width) + be32(height) + bitDepth + colorType + std::string(3, '\0');
    return changed.replace(ihdr.offset, ihdr.end() - ihdr.offset, pngChunk("IHDR", data));
}

std::vector<Broken> brokenFiles()
{
    const std::string file = sampleFile();
    const std::vector<PngChunk> chunks = pngChunks(file);
    std::vector<Broken> rows;

    // Cut everywhere a reader changes what it expects: inside the signature,
    // at every chunk boundary, inside every chunk's header, data and CRC.
    rows.push_back({"empty", "", "Read Error"});
    rows.push_back({"half a signature", file.substr(0, 4), "Read Error"});
    rows.push_back({"signature only", file.substr(0, 8), "Read Error"});
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC. From its offset, 5 bytes
    // reach into the type, 8 plus half the length end in the data, and 2 bytes short of the end
    // splits the CRC.
    for (const PngChunk& chunk : chunks) {
        // IEND is handled apart because cutting after it would leave the whole file, which
        // decodes, and it has no data to cut into.
        if (chunk.type == "IEND") {
            rows.push_back({"cut before IEND", file.substr(0, chunk.offset), "Read Error"});
            rows.push_back({"cut inside IEND", file.substr(0, chunk.offset + 6), "Read Error"});
            continue;
        }
        rows.push_back({"cut after " + chunk.type, file.substr(0, chunk.end()), "Read Error"});
        rows.push_back({"cut inside the header of " + chunk.type, file.substr(0, chunk.offset + 5), "Read Error"});
        rows.push_back(
            {"cut inside the data of " + chunk.type, file.substr(0, chunk.offset + 8 + chunk.length / 2), "Read Error"});
        rows.push_back({"cut inside the CRC of " + chunk.type, file.substr(0, chunk.end() - 2), "Read Error"});
    }

    // Same length as the real signature, with its last two bytes kept, so only the first six are
    // wrong.
    rows.push_back({"not a PNG signature", "GIF89a" + file.substr(6), "Not a PNG file"});
    rows.push_back({"bad CRC on IHDR", withCrcBroken(file, chunkOf(chunks, "IHDR")), "IHDR: CRC error"});
    rows.push_back({"bad CRC on PLTE", withCrcBroken(file, chunkOf(chunks, "PLTE")), "PLTE: CRC error"});
    rows.push_back({"bad CRC on IDAT", withCrcBroken(file, chunkOf(chunks, "IDAT")), "IDAT: CRC error"});
    rows.push_back({"bad CRC on IEND", withCrcBroken(file, chunkOf(chunks, "IEND")), "IEND: CRC error"});
    // libpng drops an ancillary chunk whose CRC is wrong and goes on.
    rows.push_back({"bad CRC on tRNS", withCrcBroken(file, chunkOf(chunks, "tRNS")), nullptr});
    rows.push_back({"bad CRC on a skipped tEXt", withCrcBroken(file, chunkOf(chunks, "tEXt")), nullptr});

    const PngChunk& idat = chunkOf(chunks, "IDAT");
    // The low half of the first zlib byte names the method, and it must be 8 for deflate; 0x7F has
    // 15 there.
    rows.push_back({"IDAT that is no zlib stream", withChunkByte(file, idat, 0, 0x7F), kLibraryText});
    // Byte 2 is the first after the zlib header. In 0xFF the two block type bits are both set, a
    // value deflate reserves, so inflating fails on the first block.
    rows.push_back({"IDAT with a broken deflate block", withChunkByte(file, idat, 2, static_cast<char>(0xFF)),
                    kLibraryText});
    // 0x7FFFFF00 is still below PNG's largest chunk length of 2^31 - 1, so the length itself is
    // legal and the data simply runs out.
    rows.push_back({"IDAT length past the end",
                    file.substr(0, idat.offset) + be32(0x7FFFFF00) + file.substr(idat.offset + 4), kLibraryText});
    rows.push_back({"IDAT missing", file.substr(0, idat.offset) + file.substr(idat.end()), kLibraryText});
    rows.push_back({"PLTE missing",
                    file.substr(0, chunkOf(chunks, "PLTE").offset) + file.substr(chunkOf(chunks, "PLTE").end()),
                    kLibraryText});
    rows.push_back({"8-bit rows declared as 4-bit", withSize(file, 16, 8, 3, 4), kLibraryText});

    // Sizes: libpng's own limits first, then the bitmap's memory limit.
    rows.push_back({"zero width", withSize(file, 0, 8), kLibraryText});
    rows.push_back({"width over 2^31", withSize(file, 0x80000000u, 8), kLibraryText});
    rows.push_back({"width over libpng's million", withSize(file, 2000000, 1), kLibraryText});
    rows.push_back({"colour type 5", withSize(file, 16, 8, 5), kLibraryText});
    rows.push_back({"bit depth 3", withSize(file, 16, 8, 2, 3), kLibraryText});
    // A million passes libpng's limit on each side, but the RGB data would be 3,000,000,000,000
    // bytes, a figure that does not fit in 32 bits.
    rows.push_back({"a million square", withSize(file, 1000000, 1000000), "PIXIMAGE_MAX_MEMORY exceeded"});
    // 256 MiB is 268,435,456 bytes. RGB at 9460 x 9460 takes 268,474,800 and at 9459 x 9459 takes
    // 268,418,043, so these sizes lie on either side of it.
    rows.push_back({"RGB just over the memory limit", withSize(file, 9460, 9460), "PIXIMAGE_MAX_MEMORY exceeded"});
    rows.push_back(
        {"grey just over the memory limit", withSize(file, 16385, 16384, 0), "PIXIMAGE_MAX_MEMORY exceeded"});
    // Within the limit, but no file this short can hold such a picture: it is
    // refused before 256 MB are reserved for it.
    const std::string smallest = std::string("\x89PNG\r\n\x1a\n", 8) +
                                 pngChunk("IHDR", be32(9459) + be32(9459) + std::string("\x08\x02\0\0\0", 5)) +
                                 pngChunk("IDAT", "") + pngChunk("IEND", "");
    rows.push_back({"57 bytes claiming 256 MB of RGB", smallest, "PixImagePNG: the file is too short for its picture"});
    // 192,000,000 bytes of colour and 64,000,000 of alpha stay under 256 MiB, so this one has to
    // fail for its short file and not for memory.
    rows.push_back({"RGBA far larger than its file", withSize(file, 8000, 8000, 6),
                    "PixImagePNG: the file is too short for its picture"});
    // The limit counts the alpha plane too: 243 MB of bitmap and 81 MB of alpha.
    rows.push_back({"RGBA over the limit with its alpha plane", withSize(file, 9000, 9000, 6),
                    "PIXIMAGE_MAX_MEMORY exceeded"});
    // One byte of grey and one of alpha per pixel: 11586 x 11586 x 2 is 268,470,792, just over,
    // where the grey alone would be only half of that.
    rows.push_back({"grey and alpha over the limit with its alpha plane", withSize(file, 11586, 11586, 4),
                    "PIXIMAGE_MAX_MEMORY exceeded"});
    return rows;
}

TEST(PixImagePngBroken, EveryBrokenFileFailsAndLeavesTheTargetAlone)
{
    for (const Broken& row : brokenFiles()) {
        SCOPED_TRACE(row.name);
        // A target with known size, type, pixels and error text, so that any change a failed
        // decode makes to it can be seen.
        PixImage kept(3, 3, 24, 1);
        kept.FillWithIndex(9);
        kept.SetLastError("before");
        // The address is kept as well as the contents: a failed decode must not even replace the
        // bitmap with an equal copy.
        BYTE* dib = kept.Dib();
        const bool decoded = decodeBytes(kept, row.bytes, kPng);
        // Must come first, since null is no text to compare. A file that decodes replaces the
        // target, so the checks further down do not apply to it.
        if (row.message == nullptr) {
            EXPECT_TRUE(decoded) << kept.LastError();
            EXPECT_EQ(kept.TypeId(), kPng);
            continue;
        }
        EXPECT_FALSE(decoded);
        // Compares addresses, not text, so a row has to use the constant itself; another "*"
        // literal need not match.
        if (row.message == kLibraryText) {
            EXPECT_STRNE(kept.LastError(), "");
            EXPECT_STRNE(kept.LastError(), "before");
        } else {
            EXPECT_STREQ(kept.LastError(), row.message);
        }
        EXPECT_EQ(kept.Dib(), dib);
        EXPECT_EQ(kept.TypeId(), 1u);
        EXPECT_EQ(kept.Width(), 3);
        EXPECT_EQ(kept.ColorAt(2, 2, false).rgbRed, 9);
        EXPECT_EQ(kept.AlphaPlane(), nullptr);

        // Trying every format changes nothing either.
        EXPECT_FALSE(decodeBytes(kept, row.bytes, 0));
        EXPECT_EQ(kept.Dib(), dib);
    }
}

// The control for the damaged files: if the sample itself did not decode, their failures would
// prove nothing about the damage.
TEST(PixImagePngBroken, TheIntactSampleDecodes)
{
    PixImage image(0);
    ASSERT_TRUE(decodeBytes(image, sampleFile(), kPng)) << image.LastError();
    EXPECT_EQ(image.Width(), 16);
    EXPECT_TRUE(image.Info().paletteHasAlpha);
    EXPECT_EQ(image.Info().xDpi, 72);
}

TEST(PixImagePngBroken, WrittenFileCutAnywhereFails)
{
    // Our own output, interlaced and in several IDAT pieces, cut at every
    // chunk boundary.
    PixImage source(120, 90, 24, 1);
    source.EnsureAlphaPlane();
    for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            // The XOR patterns give varied bytes that pack poorly, which helps the output fill
            // several IDAT chunks. RGB keeps the low byte of each value, so 119 x 89 = 10591 is
            // stored as 95.
            source.PutPixelColor(x, y, RGB((x * 7) ^ y, (y * 13) ^ x, x * y));
            source.PutAlpha(x, y, static_cast<BYTE>(x ^ (y * 3)));
        }
    }
    source.Info().codecOptions[kPng] = 1;
    const std::string file = encodeBytes(source, kPng);
    const std::vector<PngChunk> chunks = pngChunks(file);
    // More than IHDR, one IDAT and IEND must be present, or the loop would have few boundaries to
    // cut at.
    ASSERT_GT(chunks.size(), 5u);
    for (const PngChunk& chunk : chunks) {
        SCOPED_TRACE(chunk.type + " at " + std::to_string(chunk.offset));
        PixImage kept(2, 2, 8, 1);
        BYTE* dib = kept.Dib();
        // Cutting at a chunk's offset keeps everything before it whole, from the bare signature
        // for IHDR up to a file that lacks only IEND. What fails is therefore the read of the next
        // chunk, not a CRC or a broken stream.
        EXPECT_FALSE(decodeBytes(kept, file.substr(0, chunk.offset), kPng));
        EXPECT_STREQ(kept.LastError(), "Read Error");
        EXPECT_EQ(kept.Dib(), dib);
        EXPECT_EQ(kept.AlphaPlane(), nullptr);
    }
}

}  // namespace
