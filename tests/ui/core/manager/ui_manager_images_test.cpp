/*
 * Checks how CUIManager finds, keys, shares and frees cached images. The fixture stores a
 * two-pixel PNG under a skin path, and the tests ask a manager for it through LookupImage or
 * AddImage. Record pointers carry most of the proof: an equal pointer means the cached record was
 * reused, a different one means a separate load. ImageByKey serves as the view into the cache that
 * does not load, so it can show which key a record was stored under and whether it is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/core/support/image_records.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_image_record.h"
#include "ui/core/render/ui_render.h"

namespace {

using SkinUI::CUIManager;
using SkinUI::UIImageDrawRecord;
using SkinUI::UIImageRecord;
using testing_support::EncodePng;
using testing_support::RecordPixel;

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;

class ManagerImageCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two different colours in one row let a test tell x = 0 from x = 1, which a single-colour
        // image could not.
        const std::vector<BYTE> png = EncodePng(2, 1, {kRed, kGreen});
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // picture that was not encoded.
        ASSERT_FALSE(png.empty());
        CUIManager::StoreSkinFile(L"cache/two.png", png.data(), static_cast<DWORD>(png.size()));
    }
};

TEST_F(ManagerImageCache, KeyCarriesTheCornerRadiusOnlyWhenThereIsOne)
{
    EXPECT_EQ(CUIManager::ImageCacheKey(L"shadow.png", 4), L"shadow.png_redius4");
    EXPECT_EQ(CUIManager::ImageCacheKey(L"shadow.png", 0), L"shadow.png");
}

TEST_F(ManagerImageCache, AnImageIsLoadedOncePerKeyAndWindow)
{
    CUIManager manager;
    UIImageRecord* first = manager.LookupImage(L"cache/two.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2);
    EXPECT_EQ(RecordPixel(*first, 1, 0), kGreen);
    EXPECT_EQ(manager.LookupImage(L"cache/two.png"), first);
    EXPECT_EQ(manager.ImageByKey(L"cache/two.png"), first);

    // The last argument is the corner radius. It becomes part of the key, so this lookup makes a
    // second record beside the square one instead of changing it.
    UIImageRecord* rounded = manager.LookupImage(L"cache/two.png", nullptr, 0, false, false, 1);
    ASSERT_NE(rounded, nullptr);
    EXPECT_NE(rounded, first);
    EXPECT_EQ(manager.ImageByKey(L"cache/two.png_redius1"), rounded);

    CUIManager other;
    UIImageRecord* otherWindows = other.LookupImage(L"cache/two.png");
    ASSERT_NE(otherWindows, nullptr);
    EXPECT_NE(otherWindows, first);
    manager.RemoveAllImages();
    other.RemoveAllImages();
}

TEST_F(ManagerImageCache, AWindowsImagesGoWithItsManager)
{
    HBITMAP bitmap = nullptr;
    {
        CUIManager manager;
        UIImageRecord* image = manager.LookupImage(L"cache/two.png");
        ASSERT_NE(image, nullptr);
        // The handle is copied out because the record must not be read once its manager is gone.
        bitmap = image->bitmap;
        ASSERT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows that the
    // bitmap was deleted and not just forgotten.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST_F(ManagerImageCache, SharedImagesServeEveryWindow)
{
    CUIManager owner;
    UIImageRecord* shared = owner.AddImage(L"cache/two.png", nullptr, 0, true, true, false, 0);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->keptPixels, nullptr);
    EXPECT_TRUE(shared->adjustableColor);

    CUIManager other;
    EXPECT_EQ(other.LookupImage(L"cache/two.png"), shared);
    // Passing true drops the shared record as well. The next check uses ImageByKey, since
    // LookupImage would load the file again and hide the removal.
    owner.RemoveAllImages(true);
    EXPECT_EQ(other.ImageByKey(L"cache/two.png"), nullptr);
}

TEST_F(ManagerImageCache, MissingImagesAndColoursStartingWithADigit)
{
    CUIManager manager;
    EXPECT_EQ(manager.LookupImage(L"cache/none.png"), nullptr);
    EXPECT_EQ(manager.AddImage(L"", nullptr, 0, false, false, false, 0), nullptr);
    // A colour whose text starts with a digit is still a colour, never a resource id.
    UIImageRecord* colour = manager.LookupImage(L"80FF0000", L"*COLOR*");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->width, 1);
    EXPECT_EQ(colour->resourceType, L"*COLOR*");
    manager.RemoveAllImages();
}

TEST_F(ManagerImageCache, ABackgroundImageIsDrawnThroughTheCache)
{
    CUIManager manager;
    UIImageDrawRecord record;
    record.attributeString = L"file='cache/two.png'";
    const RECT item = {0, 0, 2, 1};
    // No device context is needed here: the checks look at the image pointer and source rectangle
    // that the call leaves in the record, not at painted pixels.
    EXPECT_TRUE(SkinUI::CUIRender::PaintImageSpec(nullptr, &manager, item, item, record));
    EXPECT_EQ(record.image, manager.ImageByKey(L"cache/two.png"));
    EXPECT_EQ(record.source.right, 2);
    manager.RemoveAllImages();
}

}  // namespace
