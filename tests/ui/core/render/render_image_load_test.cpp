/*
 * Stores small PNG files as skin files, loads them with CUIRender::LoadImageRecord and checks the
 * size, alpha flag and pixels of the records that come back. The fixture fills the archive before
 * each test, and a test then sets the display scaling and loads by name. Scaling is state of
 * CUIManager shared by the tests, so it must be set before a load and is reset afterwards. Loads
 * that fail are expected to give null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/core/support/image_records.h"
#include "tests/ui/core/support/opaque_colors.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIManager;
using SkinUI::CUIRender;
using testing_support::EncodePng;
using testing_support::OwnedImageRecord;
using testing_support::RecordPixel;

using testing_support::kRed;
using testing_support::kGreen;
using testing_support::kBlue;
constexpr DWORD kMagenta = 0xFFFF00FF;
using testing_support::kWhite;

// Returns void because ASSERT_FALSE needs it. A failed encoding ends this helper and marks the
// test as failed, but does not by itself stop the caller.
void StoreSkinImage(const wchar_t* path, int width, int height, const std::vector<DWORD>& argb)
{
    const std::vector<BYTE> png = EncodePng(width, height, argb);
    ASSERT_FALSE(png.empty());
    CUIManager::StoreSkinFile(path, png.data(), static_cast<DWORD>(png.size()));
}

// Skin images in the archive: "two.png" (2 x 1, red and green), also in the
// 200 % set as a 4 x 2 blue image; "plain.png" (3 x 2) only in the plain set.
class RenderImageLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreSkinImage(L"two.png", 2, 1, {kRed, kGreen});
        // The same name under enlarge200/ is the enlarged variant. Its colour differs from the
        // plain file's, so a loaded pixel tells which of the two was used.
        StoreSkinImage(L"enlarge200/two.png", 4, 2, std::vector<DWORD>(8, kBlue));
        StoreSkinImage(L"plain.png", 3, 2, {kRed, kGreen, kBlue, kMagenta, kWhite, 0x80FF0000});
        // Sixty-four equal bytes cannot start with a PNG signature, so the file exists but does
        // not decode.
        const std::vector<BYTE> junk(64, 0x42);
        CUIManager::StoreSkinFile(L"broken.png", junk.data(), static_cast<DWORD>(junk.size()));
    }
    // The scaling switch and the factor outlive a test, so both go back to off and 1. The stored
    // files stay, and the next SetUp stores them again under the same names.
    void TearDown() override
    {
        CUIManager::EnableScaling(false);
        CUIManager::SetScaleFactor(1.0f);
    }

    // The factor takes effect only while scaling is enabled; the "scaling off" case sets 2 and
    // still expects the plain size.
    static void SetScale(bool enabled, float factor)
    {
        CUIManager::EnableScaling(enabled);
        CUIManager::SetScaleFactor(factor);
    }
};

// Magenta is passed as the mask, so pixel (0, 1) turns into 0. The half-transparent red is
// premultiplied: 255 * 128 / 255 = 128, giving 0x80800000.
TEST_F(RenderImageLoad, UnscaledImagesArePremultipliedAndMasked)
{
    OwnedImageRecord record(CUIRender::LoadImageRecord(L"plain.png", nullptr, kMagenta, false, 0));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->width, 3);
    EXPECT_EQ(record->height, 2);
    EXPECT_TRUE(record->hasAlpha);
    EXPECT_EQ(RecordPixel(*record, 0, 0), kRed);
    EXPECT_EQ(RecordPixel(*record, 2, 0), kBlue);
    EXPECT_EQ(RecordPixel(*record, 0, 1), 0u);
    EXPECT_EQ(RecordPixel(*record, 1, 1), kWhite);
    EXPECT_EQ(RecordPixel(*record, 2, 1), 0x80800000u);
}

// One load and the record expected from it. The scaling fields are set on CUIManager, whereas
// noScale is an argument of the single load; the two colours are read from the ends of the first
// row.
struct ScaleCase {
    const char* name;
    const wchar_t* file;
    bool scaling;
    float factor;
    bool noScale;
    int width;
    int height;
    DWORD topLeft;
    DWORD topRight;
};

// The 200 % set is used as is at 2 and at 1.25, shrunk by 0.75 at 1.5; plain
// images grow by the factor (truncated) with point sampling; the no-scale
// flag and disabled scaling keep the plain image.
TEST_F(RenderImageLoad, DisplayScalingPicksAndResizesTheRightImage)
{
    // Sizes are truncated: the enlarged 4 x 2 at 1.5 becomes 4 * 0.75 = 3 by 2 * 0.75 = 1.5, cut
    // to 1. The plain 3 x 2 at 1.5 becomes 4.5 cut to 4, by 3.
    const ScaleCase cases[] = {
        {"scaling off", L"two.png", false, 2.0f, false, 2, 1, kRed, kGreen},
        {"no-scale flag", L"two.png", true, 2.0f, true, 2, 1, kRed, kGreen},
        {"200 % set at 2", L"two.png", true, 2.0f, false, 4, 2, kBlue, kBlue},
        {"200 % set at 1.25", L"two.png", true, 1.25f, false, 4, 2, kBlue, kBlue},
        {"200 % set at 1.5", L"two.png", true, 1.5f, false, 3, 1, kBlue, kBlue},
        {"plain at 2", L"plain.png", true, 2.0f, false, 6, 4, kRed, kBlue},
        {"plain at 1.5", L"plain.png", true, 1.5f, false, 4, 3, kRed, kBlue},
        {"plain at 1", L"plain.png", true, 1.0f, false, 3, 2, kRed, kBlue},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetScale(c.scaling, c.factor);
        OwnedImageRecord record(CUIRender::LoadImageRecord(c.file, nullptr, 0, c.noScale, 0));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->width, c.width);
        EXPECT_EQ(record->height, c.height);
        EXPECT_EQ(RecordPixel(*record, 0, 0), c.topLeft);
        EXPECT_EQ(RecordPixel(*record, c.width - 1, 0), c.topRight);
    }
    // At 2 every plain pixel becomes a 2 x 2 block.
    SetScale(true, 2.0f);
    OwnedImageRecord doubled(CUIRender::LoadImageRecord(L"plain.png", nullptr, 0, false, 0));
    ASSERT_TRUE(doubled);
    // The mask is 0 in this load, so magenta is kept. Expected values are premultiplied, as the
    // record stores them.
    const DWORD expected[4][6] = {{kRed, kRed, kGreen, kGreen, kBlue, kBlue},
                                  {kRed, kRed, kGreen, kGreen, kBlue, kBlue},
                                  {kMagenta, kMagenta, kWhite, kWhite, 0x80800000, 0x80800000},
                                  {kMagenta, kMagenta, kWhite, kWhite, 0x80800000, 0x80800000}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(RecordPixel(*doubled, x, y), expected[y][x]) << x << "," << y;
        }
    }
}

// With the type *COLOR* the name itself is the ARGB value in hexadecimal, with or without a
// leading # and in either letter case. The pixel is premultiplied like that of a file.
TEST_F(RenderImageLoad, ColourImagesAreOnePixel)
{
    const struct {
        const wchar_t* name;
        DWORD pixel;
    } cases[] = {{L"#80FF0000", 0x80800000}, {L"ff00ff00", kGreen}};
    for (const auto& c : cases) {
        OwnedImageRecord record(CUIRender::LoadImageRecord(c.name, L"*COLOR*", 0, false, 0));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->width, 1);
        EXPECT_EQ(record->height, 1);
        EXPECT_EQ(RecordPixel(*record, 0, 0), c.pixel);
    }
}

// The radius is display-scaled even for a no-scale image: 6 at factor 2 is 12.
TEST_F(RenderImageLoad, CornerRadiusFollowsTheDisplayScale)
{
    StoreSkinImage(L"square.png", 30, 30, std::vector<DWORD>(900, kWhite));
    SetScale(true, 2.0f);
    // The no-scale flag keeps the image at 30 x 30 while the radius still doubles. The source is
    // fully opaque, so hasAlpha can come only from the rounding.
    OwnedImageRecord record(CUIRender::LoadImageRecord(L"square.png", nullptr, 0, true, 6));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->width, 30);
    EXPECT_TRUE(record->hasAlpha);
    EXPECT_EQ(RecordPixel(*record, 0, 0), 0u);
    // (0, 8) is outside a circle of radius 12 around (12, 12), inside one of 6.
    EXPECT_LT(RecordPixel(*record, 0, 8) >> 24, 255u);
    EXPECT_EQ(RecordPixel(*record, 15, 15), kWhite);
    // (12, 0) lies exactly 12 from the circle's centre (12, 12), and a pixel on the circle keeps
    // its full alpha.
    EXPECT_EQ(RecordPixel(*record, 12, 0), kWhite);
}

TEST_F(RenderImageLoad, MissingOrBrokenImagesGiveNull)
{
    // One entry for each way to fail: an absent skin file, data that does not decode, an empty
    // name, an absent absolute path, an absent resource and a colour that is not hexadecimal.
    const struct {
        const wchar_t* name;
        const wchar_t* type;
    } cases[] = {{L"missing.png", nullptr}, {L"broken.png", nullptr}, {L"", nullptr},
                 {L"C:\\no\\such\\file.png", nullptr}, {L"NO_SUCH_RESOURCE", L"PNG"}, {L"not hex", L"*COLOR*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(CUIRender::LoadImageRecord(c.name, c.type, 0, false, 0), nullptr);
    }
    EXPECT_EQ(CUIRender::LoadImageRecord(nullptr, nullptr, 0, false, 0), nullptr);
}

}  // namespace
