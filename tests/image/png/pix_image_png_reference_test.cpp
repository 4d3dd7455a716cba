// Every PNG of libpng's suites decoded through PixImage and compared, pixel by
// pixel, with stb_image's reading of the same file; every crasher must fail
// cleanly or decode safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/core/pix_image.h"
#include "support/format_ids.h"
#include "support/png_fixtures.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;


// Each file is read once, and the same bytes go to the reference decoder, to PixImage and to the
// small parsers below, which take the tRNS key and the interlace flag from the raw chunks. Sizes
// are asserted equal before the pixel loop, since that loop indexes the reference buffer. Alpha
// comes from stb_image unless a 16-bit key is present, when it is worked out here. The crasher
// test has no reference: it decodes into an image that already holds a picture and checks that a
// refusal leaves that picture alone.
struct SuiteFolder {
    const wchar_t* folder;
};

// What the file's own chunks say about transparency at 16 bits, where the
// decoder keeps only the high byte of the tRNS colour as it does of the
// samples: a pixel is transparent when its 8-bit colour equals that high
// byte (stb_image compares all 16 bits).
struct WideKey {
    // While this is false the colours below mean nothing, and stb_image's alpha is expected
    // unchanged.
    bool present = false;
    bool grey = false;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

WideKey wideKeyOf(const std::string& file)
{
    WideKey key;
    std::string ihdr;
    std::string trns;
    for (const PngChunk& chunk : pngChunks(file)) {
        if (chunk.type == "IHDR") {
            // A chunk opens with 4 bytes of length and 4 of type; its data follows them.
            ihdr = file.substr(chunk.offset + 8, chunk.length);
        } else if (chunk.type == "tRNS") {
            trns = file.substr(chunk.offset + 8, chunk.length);
        }
    }
    // IHDR holds width and height in bytes 0 to 7, the bit depth in byte 8 and the colour type in
    // byte 9, hence the minimum of 10 bytes.
    if (ihdr.size() < 10 || static_cast<uint8_t>(ihdr[8]) != 16 || trns.empty()) {
        return key;
    }
    const uint8_t colorType = static_cast<uint8_t>(ihdr[9]);
    // Grey: the key is one big-endian 16-bit sample, so its first byte is the high one. A key of
    // 0x1234 becomes 0x12 in all three colours.
    if (colorType == 0 && trns.size() >= 2) {
        key.present = true;
        key.grey = true;
        key.red = key.green = key.blue = static_cast<uint8_t>(trns[0]);
    } else if (colorType == 2 && trns.size() >= 6) {
        // RGB: three 16-bit samples, their high bytes at 0, 2 and 4.
        key.present = true;
        key.red = static_cast<uint8_t>(trns[0]);
        key.green = static_cast<uint8_t>(trns[2]);
        key.blue = static_cast<uint8_t>(trns[4]);
    }
    return key;
}

// The interlace method is the last of IHDR's 13 bytes: 8 of signature, 8 of length and type, then
// 12 more bytes give offset 28. This holds because IHDR is the first chunk of a PNG.
bool interlacedFile(const std::string& file)
{
    return file.size() > 28 && file[28] == 1;
}

// A failed ASSERT leaves only this function, so the calling loop still goes on to the next file.
void comparePicture(const std::wstring& path)
{
    const std::string bytes = readWholeFile(path);
    ASSERT_FALSE(bytes.empty());
    const ReferencePicture reference = referenceDecode(bytes);
    ASSERT_TRUE(reference.error.empty()) << reference.error;

    PixImage image(0);
    ASSERT_TRUE(decodeBytes(image, bytes, kPng)) << image.LastError();
    EXPECT_EQ(image.TypeId(), kPng);
    ASSERT_EQ(image.Width(), reference.width);
    ASSERT_EQ(image.Height(), reference.height);
    EXPECT_EQ((image.Info().codecOptions[kPng] & 1) != 0, interlacedFile(bytes));

    const WideKey key = wideKeyOf(bytes);
    int differingFromStb = 0;
    for (int32_t top = 0; top < image.Height(); ++top) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const RGBQUAD ours = pictureRgba(image, x, top);
            // Four bytes a pixel, top row first; the cast makes the product size_t. In a picture
            // 32 wide, x 5 of row 2 starts at (2 * 32 + 5) * 4 = 276.
            const uint8_t* theirs = &reference.rgba[(static_cast<size_t>(top) * reference.width + x) * 4];
            ASSERT_EQ(ours.rgbRed, theirs[0]) << "x " << x << " row " << top;
            ASSERT_EQ(ours.rgbGreen, theirs[1]) << "x " << x << " row " << top;
            ASSERT_EQ(ours.rgbBlue, theirs[2]) << "x " << x << " row " << top;
            uint8_t expectedAlpha = theirs[3];
            if (key.present) {
                const bool keyed = theirs[0] == key.red && theirs[1] == key.green && theirs[2] == key.blue;
                expectedAlpha = keyed ? 0 : 255;
                // Under the key 0x1234 a grey sample 0x1299 counts here: both shorten to 0x12, so
                // alpha 0 is expected where stb_image gives 255.
                differingFromStb += expectedAlpha != theirs[3] ? 1 : 0;
            }
            ASSERT_EQ(ours.rgbReserved, expectedAlpha) << "x " << x << " row " << top;
        }
    }
    if (differingFromStb != 0) {
        std::printf("[ by design ] %s: %d pixels transparent by the 8-bit tRNS key, opaque in stb_image\n",
                    narrow(path).c_str(), differingFromStb);
    }

    // The header alone gives the same size and no pixels.
    PixImage header(0);
    header.Info().escapeCode = -1;
    ASSERT_TRUE(decodeBytes(header, bytes, kPng));
    EXPECT_EQ(header.Width(), reference.width);
    EXPECT_EQ(header.Height(), reference.height);
    EXPECT_EQ(header.TypeId(), kPng);
    EXPECT_FALSE(header.HasDib());
}

TEST(PixImagePngReference, EverySuitePictureMatchesStbImage)
{
    const SuiteFolder folders[] = {
        {L"libpng\\pngsuite"},
        {L"libpng\\pngsuite\\interlaced"},
        {L"libpng\\testpngs"},
    };
    for (const SuiteFolder& suite : folders) {
        const std::vector<std::wstring> files = filesIn(depsTestdata(suite.folder), L"*.png");
        // Without this a missing or misnamed folder would pass with nothing compared.
        ASSERT_FALSE(files.empty()) << narrow(suite.folder) << " holds no PNG files";
        for (const std::wstring& path : files) {
            SCOPED_TRACE(narrow(path));
            comparePicture(path);
        }
    }
}

TEST(PixImagePngReference, CrashersFailWithATextOrDecodeSafely)
{
    const std::vector<std::wstring> files = filesIn(depsTestdata(L"libpng\\testpngs\\crashers"), L"*.png");
    ASSERT_FALSE(files.empty());
    for (const std::wstring& path : files) {
        SCOPED_TRACE(narrow(path));
        const std::string bytes = readWholeFile(path);
        // Once with the format named and once with type 0, where the decoder has to be found from
        // the bytes.
        for (uint32_t type : {kPng, 0u}) {
            // A picture with known contents, type 1 and every index 9, so that a failed decode
            // that touches it shows up below.
            PixImage kept(3, 3, 24, 1);
            kept.FillWithIndex(9);
            BYTE* dib = kept.Dib();
            if (decodeBytes(kept, bytes, type)) {
                ASSERT_TRUE(kept.HasDib());
                EXPECT_EQ(kept.TypeId(), kPng);
                EXPECT_GT(kept.Width(), 0);
                EXPECT_GT(kept.Height(), 0);
                std::printf("[ decoded   ] %s (type %u): %dx%d\n", narrow(path).c_str(), type, kept.Width(),
                            kept.Height());
            } else {
                EXPECT_STRNE(kept.LastError(), "");
                // The same bitmap pointer, type and last pixel as before: a refused file must
                // neither replace the old picture nor write into it.
                EXPECT_EQ(kept.Dib(), dib);
                EXPECT_EQ(kept.TypeId(), 1u);
                EXPECT_EQ(kept.ColorAt(2, 2, false).rgbRed, 9);
                std::printf("[ refused   ] %s (type %u): %s\n", narrow(path).c_str(), type, kept.LastError());
            }
        }
    }
}

}  // namespace
