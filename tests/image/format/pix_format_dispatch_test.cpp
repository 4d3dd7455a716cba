#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/format/pix_format_dispatch.h"
#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "support/fake_formats.h"
#include "support/mem_stream.h"

namespace {

using image_test::fakeFormats;
using image_test::fakePicture;
using image_test::fakeTrials;
using image_test::fillStream;

constexpr char kUnknown[] = "Decode: Unknown or wrong format";

std::vector<std::string> triedFormats()
{
    std::vector<std::string> names;
    for (const auto& trial : fakeTrials()) {
        names.push_back(trial.format);
    }
    return names;
}

// Expects blue = x, green = y and red = x + y, so pixel (2, 1) holds blue 2, green 1, red 3. Sizes
// must stay small enough for x + y to fit in a byte. A failed ASSERT leaves only this helper; the
// calling test goes on.
void expectFakePixels(const PixImage& image, int32_t width, int32_t height)
{
    ASSERT_TRUE(image.HasDib());
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const RGBQUAD color = image.ColorAt(x, y, false);
            ASSERT_EQ(color.rgbBlue, x);
            ASSERT_EQ(color.rgbGreen, y);
            ASSERT_EQ(color.rgbRed, x + y);
        }
    }
}

// A caller's picture that a failed decode must leave exactly as it was.
class KeptPicture {
public:
    KeptPicture() : image_(5, 4, 8, 9)
    {
        image_.FillWithIndex(42);
        image_.StorePaletteEntry(42, 1, 2, 3);
        image_.EnsureAlphaPlane();
        // Only the address is kept, never owned. Comparing it later shows whether the pixel buffer
        // was replaced, even by one with equal contents.
        dib_ = image_.Dib();
        // Copied after the setup calls, so the snapshot matches the header that the test hands to
        // the decoder.
        std::memcpy(&header_, &image_.Header(), sizeof(header_));
    }
    PixImage& image() { return image_; }
    // Leaves out the error text and Info(), which a failed decode may change:
    // NothingAcceptsThePicture expects a new frameCount and still calls this. Index (4, 3) is the
    // far corner of the 5 x 4 picture.
    void expectUnchanged() const
    {
        EXPECT_EQ(image_.Dib(), dib_);
        EXPECT_EQ(std::memcmp(&image_.Header(), &header_, sizeof(header_)), 0);
        EXPECT_EQ(image_.TypeId(), 9u);
        EXPECT_EQ(image_.IndexAt(4, 3), 42);
        EXPECT_EQ(image_.LoadPaletteEntry(42).rgbRed, 1);
        EXPECT_NE(image_.AlphaPlane(), nullptr);
    }

private:
    PixImage image_;
    BYTE* dib_;
    BITMAPINFOHEADER header_;
};

class PixFormatDispatch : public testing::Test {
protected:
    void SetUp() override { fakeTrials().clear(); }
};

TEST_F(PixFormatDispatch, NullStreamIsRefused)
{
    KeptPicture kept;
    // Type 4 has a format, so the refusal comes from the missing stream alone, before a decoder is
    // run.
    EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), nullptr, 4));
    EXPECT_STREQ(kept.image().LastError(), "null file handler");
    kept.expectUnchanged();
    EXPECT_TRUE(fakeTrials().empty());
}

TEST_F(PixFormatDispatch, TypeIdsWithoutFormatAreUnknown)
{
    // 16 lies just past the family of 11 to 15, while 2 and 19 are gaps between ids. The stream
    // holds a picture that type 0 would accept, so failing here shows that an unknown id does not
    // fall back to trying every format.
    for (uint32_t type : {16u, 21u, 100u, 0xFFFFFFFFu, 2u, 19u}) {
        SCOPED_TRACE(type);
        KeptPicture kept;
        PixMemFile stream;
        fillStream(stream, fakePicture("P4", 2, 2));
        EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &stream, type));
        EXPECT_STREQ(kept.image().LastError(), kUnknown);
        kept.expectUnchanged();
    }
    EXPECT_TRUE(fakeTrials().empty());
}

TEST_F(PixFormatDispatch, DecodesByTypeIdAndMovesThePictureIn)
{
    KeptPicture kept;
    PixMemFile stream;
    fillStream(stream, fakePicture("P4", 3, 2));
    ASSERT_TRUE(pixDecodeWith(fakeFormats(), kept.image(), &stream, 4));
    expectFakePixels(kept.image(), 3, 2);
    EXPECT_EQ(kept.image().TypeId(), 4u);
    // The kept picture had an alpha plane and the decoded one has none, so the old picture is
    // replaced as a whole and not merged.
    EXPECT_EQ(kept.image().AlphaPlane(), nullptr);
    EXPECT_EQ(triedFormats(), (std::vector<std::string>{"FakePNG"}));
}

TEST_F(PixFormatDispatch, UnknownTypeTriesFormatsInOrderRewindingAfterEachFailure)
{
    PixImage image(0);
    PixMemFile stream;
    // The picture starts 7 bytes into the stream: every trial starts there.
    fillStream(stream, fakePicture("P4", 4, 3), 7);
    ASSERT_TRUE(pixDecodeWith(fakeFormats(), image, &stream, 0));
    // The order is not that of the ids: FakeICO, id 5, runs before FakePNG, id 4. The list ends at
    // the first success, so FakeJAS and FakePSD are not reached.
    EXPECT_EQ(triedFormats(), (std::vector<std::string>{"FakeBMP", "FakeJPG", "FakeICO", "FakePNG"}));
    for (const auto& trial : fakeTrials()) {
        EXPECT_EQ(trial.startPosition, 7) << trial.format;
    }
    EXPECT_EQ(image.TypeId(), 4u);
    expectFakePixels(image, 4, 3);
}

TEST_F(PixFormatDispatch, NothingAcceptsThePicture)
{
    KeptPicture kept;
    PixMemFile stream;
    fillStream(stream, "ZZ this is no picture at all", 3);
    EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &stream, 0));
    EXPECT_STREQ(kept.image().LastError(), kUnknown);
    kept.expectUnchanged();
    // Every format with an entry, each once (the JPEG 2000 family too).
    EXPECT_EQ(triedFormats(),
              (std::vector<std::string>{"FakeBMP", "FakeJPG", "FakeICO", "FakePNG", "FakeJAS", "FakePSD"}));
    // A multi-frame format reports the frames it found even when it fails.
    EXPECT_EQ(kept.image().Info().frameCount, 3);
    // The stream is rewound after the last failure too, to where the caller had left it and not to
    // 0.
    EXPECT_EQ(stream.Position(), 3);
}

TEST_F(PixFormatDispatch, SuccessCarriesNoTextOfAFormatTriedBefore)
{
    // BMP, JPEG and ICO fail with their texts before PNG reads the picture.
    for (uint32_t type : {0u, 4u}) {
        SCOPED_TRACE(type);
        PixImage image(0);
        // Matters most in the type 4 round, where no other format runs: text left from before the
        // call must be cleared as well.
        image.SetLastError("text of an earlier call");
        PixMemFile stream;
        fillStream(stream, fakePicture("P4", 2, 2));
        ASSERT_TRUE(pixDecodeWith(fakeFormats(), image, &stream, type));
        EXPECT_STREQ(image.LastError(), "");
        expectFakePixels(image, 2, 2);
    }
}

// The stream holds a B1 picture that type 1 would read, but asking for type 4 tries nothing else.
// The decoder's own text is kept instead of the general one, which is reserved for unknown ids and
// for type 0.
TEST_F(PixFormatDispatch, FailureOfTheAskedFormatKeepsItsTextAndRewinds)
{
    KeptPicture kept;
    PixMemFile stream;
    fillStream(stream, fakePicture("B1", 2, 2), 2);
    EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &stream, 4));
    EXPECT_STREQ(kept.image().LastError(), "FakePNG: not this format");
    EXPECT_EQ(stream.Position(), 2);
    kept.expectUnchanged();
}

struct BrokenInput {
    const char* name;
    std::string bytes;
    uint32_t type;
    const char* message;
};

TEST_F(PixFormatDispatch, BrokenInputsFailWithATextAndLeaveTheTargetAlone)
{
    const std::string whole = fakePicture("P4", 4, 4);
    // Equal bytes give the decoder's own reason under type 4 and the general text under type 0.
    // Three bytes fail in the header; dropping the last five bytes of the whole picture leaves the
    // header intact, so that row fails in the pixels.
    const BrokenInput rows[] = {
        {"empty stream, asked", "", 4, "FakePNG: not this format"},
        {"empty stream, any", "", 0, kUnknown},
        {"magic only", "P4", 4, "FakePNG: truncated header"},
        {"half a header", "P4\x04", 4, "FakePNG: truncated header"},
        {"truncated pixels", whole.substr(0, whole.size() - 5), 4, "FakePNG: truncated pixels"},
        {"truncated pixels, any", whole.substr(0, whole.size() - 5), 0, kUnknown},
        {"zero width", fakePicture("P4", 0, 4), 4,
         "PixImage::Create : width and height must be greater than zero"},
        {"over the memory limit", std::string("P4\x20\x4E\x20\x4E", 6), 4, "PIXIMAGE_MAX_MEMORY exceeded"},
        {"over the memory limit, any", std::string("P4\x20\x4E\x20\x4E", 6), 0, kUnknown},
    };
    for (const BrokenInput& row : rows) {
        SCOPED_TRACE(row.name);
        KeptPicture kept;
        PixMemFile stream;
        fillStream(stream, row.bytes);
        EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &stream, row.type));
        EXPECT_STREQ(kept.image().LastError(), row.message);
        kept.expectUnchanged();
    }
}

// A throwing decoder counts as a failed one: the call returns false with a general text, and the
// target stays as it was.
TEST_F(PixFormatDispatch, DecoderExceptionsNeverReachTheCaller)
{
    KeptPicture kept;
    PixMemFile stream;
    fillStream(stream, "TH whatever follows");
    EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &stream, 3));
    EXPECT_STREQ(kept.image().LastError(), "Decode: the decoder failed unexpectedly");
    kept.expectUnchanged();

    // With type 0 the trial goes on past the failing decoder.
    fakeTrials().clear();
    PixMemFile other;
    fillStream(other, fakePicture("TH", 1, 1));
    EXPECT_FALSE(pixDecodeWith(fakeFormats(), kept.image(), &other, 0));
    // Six is the full list from NothingAcceptsThePicture, so the exception used up one trial and
    // did not end the search.
    EXPECT_EQ(fakeTrials().size(), 6u);
}

TEST_F(PixFormatDispatch, SettingsReachTheDecoder)
{
    PixImage image(0);
    // Set on the target, read back from the decoder's log, and expected to survive when the
    // decoded picture is moved in.
    image.Info().frameIndex = 2;
    PixMemFile stream;
    fillStream(stream, fakePicture("I5", 1, 1));
    ASSERT_TRUE(pixDecodeWith(fakeFormats(), image, &stream, 5));
    ASSERT_EQ(fakeTrials().size(), 1u);
    EXPECT_EQ(fakeTrials()[0].frameIndex, 2);
    EXPECT_EQ(image.Info().frameIndex, 2);
}

TEST_F(PixFormatDispatch, HeaderOnlyResultIsMovedInLikeAnyOther)
{
    KeptPicture kept;
    kept.image().Info().escapeCode = -1;
    PixMemFile stream;
    // Six bytes hold the tag and both sizes but no pixels. With escapeCode -1 that is a success,
    // so callers must check HasDib() before they touch pixels.
    fillStream(stream, fakePicture("B1", 6, 5).substr(0, 6));
    ASSERT_TRUE(pixDecodeWith(fakeFormats(), kept.image(), &stream, 0));
    EXPECT_EQ(kept.image().Width(), 6);
    EXPECT_EQ(kept.image().Height(), 5);
    EXPECT_EQ(kept.image().TypeId(), 1u);
    EXPECT_FALSE(kept.image().HasDib());
}

TEST_F(PixFormatDispatch, FamilyFormatServesItsWholeRange)
{
    for (uint32_t type = 11; type <= 15; ++type) {
        PixImage image(0);
        PixMemFile stream;
        fillStream(stream, fakePicture("J2", 2, 1));
        ASSERT_TRUE(pixDecodeWith(fakeFormats(), image, &stream, type)) << type;
        // The result carries 13 whichever id was asked: asking for 11 also gives 13. TypeId()
        // therefore need not equal the requested type.
        EXPECT_EQ(image.TypeId(), 13u);
    }
}

TEST_F(PixFormatDispatch, EncodesThroughAGhostThatFreesNothing)
{
    PixImage source(3, 2, 24, 1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // Same pattern as expectFakePixels, which checks the picture after the round trip.
            source.PutPixelColor(x, y, RGB(x + y, y, x));
        }
    }
    BYTE* dib = source.Dib();
    PixMemFile out;
    out.OpenBuffer();
    // The flag is shared between tests, so it is reset first; otherwise an earlier encode could
    // satisfy the check below.
    image_test::fakeEncoderSawGhost() = false;
    ASSERT_TRUE(pixEncodeWith(fakeFormats(), source, &out, 4));
    EXPECT_TRUE(image_test::fakeEncoderSawGhost());
    // The encoder works on a ghost that borrows these pixels. The source must keep the same buffer
    // and must not become a ghost itself.
    EXPECT_EQ(source.Dib(), dib);
    EXPECT_FALSE(source.IsGhost());

    // What was written decodes back to the same picture.
    PixImage back(0);
    // Encoding leaves the position behind the written bytes, and decoding starts at the current
    // position.
    out.SeekTo(0, PixFile::kFromStart);
    ASSERT_TRUE(pixDecodeWith(fakeFormats(), back, &out, 0));
    expectFakePixels(back, 3, 2);
}

TEST_F(PixFormatDispatch, EncodeFailuresNameTheirReason)
{
    PixMemFile out;
    out.OpenBuffer();
    PixImage empty(0);
    EXPECT_FALSE(pixEncodeWith(fakeFormats(), empty, &out, 5));
    EXPECT_STREQ(empty.LastError(), "null image!!!");

    PixImage image(2, 2, 24, 1);
    // Ids 1, 3 and 13 can be decoded but not encoded, 16 and 21 have no format, and 0 is no choice
    // when writing, since there is nothing to try in turn.
    for (uint32_t type : {0u, 1u, 3u, 16u, 13u, 21u}) {
        image.SetLastError("");
        EXPECT_FALSE(pixEncodeWith(fakeFormats(), image, &out, type)) << type;
        EXPECT_STREQ(image.LastError(), "Encode: Unknown format") << type;
    }
    // Refusals come before the first byte is written, so the caller's stream stays empty.
    EXPECT_EQ(out.TotalSize(), 0);
}

}  // namespace
