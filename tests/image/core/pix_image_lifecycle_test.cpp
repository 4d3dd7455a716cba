/*
 * Checks who owns a picture's buffers as they are copied, moved, borrowed and freed. Most cases
 * start from one marked picture, run an operation on it, and then verify the marks on the side
 * that should hold them, along with the pointers of the other side. A copy has its own buffers, a
 * move empties the source, and a ghost shares the owner's buffers without being allowed to free or
 * replace them. The owner in the ghost cases is declared before the ghost, so it outlives it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "image/core/pix_image.h"

namespace {

// A 4 x 3 8-bit picture with a recognisable palette, pixels and planes.
std::unique_ptr<PixImage> makeMarkedImage()
{
    auto image = std::make_unique<PixImage>(4, 3, 8, 1);
    for (uint32_t i = 0; i < 256; ++i) {
        // Red and green run in opposite directions, so entry 200 holds 200 and 55 and a mix-up of
        // channels or entries becomes visible.
        image->StorePaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7);
    }
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // The value encodes the position: 10 * y + x gives 23 for the last pixel (3, 2), and
            // no two pixels share a value.
            image->PutPixelIndex(x, y, static_cast<BYTE>(10 * y + x));
        }
    }
    image->EnsureAlphaPlane();
    image->PutAlpha(1, 2, 33);
    image->CreateSelectionPlane();
    // The plane has one byte per pixel and no row padding here, so with a width of 4 the element 5
    // is pixel (1, 1).
    image->SelectionPlane()[5] = 1;
    image->Info().transparentIndex = 12;
    return image;
}

void expectMarkedPixels(const PixImage& image)
{
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on, so
    // its later checks still run when there is no DIB.
    ASSERT_TRUE(image.HasDib());
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(image.IndexAt(x, y), 10 * y + x);
        }
    }
    EXPECT_EQ(image.LoadPaletteEntry(200).rgbRed, 200);
    EXPECT_EQ(image.LoadPaletteEntry(200).rgbGreen, 55);
}

TEST(PixImageLifecycle, CopyFromImageCopiesPixelsPaletteAndPlanes)
{
    auto source = makeMarkedImage();
    PixImage copy(*source, true);
    expectMarkedPixels(copy);
    EXPECT_NE(copy.Dib(), source->Dib());
    ASSERT_NE(copy.AlphaPlane(), nullptr);
    EXPECT_NE(copy.AlphaPlane(), source->AlphaPlane());
    EXPECT_EQ(copy.AlphaAt(1, 2), 33);
    ASSERT_NE(copy.SelectionPlane(), nullptr);
    EXPECT_EQ(copy.SelectionPlane()[5], 1);
    EXPECT_EQ(copy.Info().transparentIndex, 12);
    EXPECT_EQ(copy.TypeId(), 1u);

    // The copy is independent of its source.
    source->PutPixelIndex(0, 0, 99);
    EXPECT_EQ(copy.IndexAt(0, 0), 0);
}

TEST(PixImageLifecycle, CopyWithoutPixelsKeepsOnlyThePalette)
{
    auto source = makeMarkedImage();
    PixImage copy(0);
    // With all three flags off the call still succeeds and the target has a palette, but no planes
    // are made.
    ASSERT_TRUE(copy.CopyFromImage(*source, false, false, false));
    EXPECT_EQ(copy.LoadPaletteEntry(200).rgbRed, 200);
    EXPECT_EQ(copy.AlphaPlane(), nullptr);
    EXPECT_EQ(copy.SelectionPlane(), nullptr);
}

TEST(PixImageLifecycle, FailedCopyLeavesTheTargetUnchanged)
{
    auto target = makeMarkedImage();
    BYTE* dibBefore = target->Dib();
    // An image without a DIB has zero width and height, so the copy fails with Create's own
    // message. That failure must come before the target gives up its buffers.
    PixImage empty(3);
    EXPECT_FALSE(target->CopyFromImage(empty, true, true, true));
    EXPECT_EQ(target->Dib(), dibBefore);
    expectMarkedPixels(*target);
    EXPECT_EQ(target->TypeId(), 1u);
    EXPECT_STREQ(target->LastError(), "PixImage::Create : width and height must be greater than zero");
}

TEST(PixImageLifecycle, TakeBuffersMovesEverythingAndEmptiesTheSource)
{
    auto source = makeMarkedImage();
    BYTE* dib = source->Dib();
    BYTE* alpha = source->AlphaPlane();
    PixImage target(2, 2, 24, 3);
    ASSERT_TRUE(target.TakeBuffersFrom(*source, true));
    // The same addresses turn up in the target, which shows that the buffers changed hands and
    // were not copied. The source must then let go of them, or both destructors would free the
    // same memory.
    EXPECT_EQ(target.Dib(), dib);
    EXPECT_EQ(target.AlphaPlane(), alpha);
    expectMarkedPixels(target);
    EXPECT_EQ(target.TypeId(), 1u);

    EXPECT_FALSE(source->HasDib());
    EXPECT_EQ(source->AlphaPlane(), nullptr);
    EXPECT_EQ(source->SelectionPlane(), nullptr);
    EXPECT_EQ(source->TypeId(), 0u);
    EXPECT_EQ(source->Width(), 0);
}

TEST(PixImageLifecycle, TakeBuffersMovesTheFrameListAndKeepsFrameCount)
{
    PixImage source(2, 2, 24, 2);
    ASSERT_TRUE(source.KeepFrame(new PixImage(2, 2, 24, 2)));
    ASSERT_TRUE(source.KeepFrame(new PixImage(2, 2, 24, 2)));
    // The frameCount setting is separate from the list of kept frames: 5 here against two frames
    // actually held. The move has to carry over both numbers as they are.
    source.Info().frameCount = 5;

    PixImage target(0);
    // The target already holds a frame of its own. Afterwards the count is 2 and not 3, so the
    // incoming list replaces the old one instead of being added to it.
    ASSERT_TRUE(target.KeepFrame(new PixImage(1, 1, 8, 2)));
    ASSERT_TRUE(target.TakeBuffersFrom(source, true));
    EXPECT_EQ(target.KeptFrameCount(), 2);
    EXPECT_EQ(target.Info().frameCount, 5);
    EXPECT_NE(target.KeptFrame(1), nullptr);
    EXPECT_EQ(target.KeptFrame(2), nullptr);
    EXPECT_EQ(source.KeptFrameCount(), 0);
}

TEST(PixImageLifecycle, GhostBorrowsAndDestroyingItKeepsTheOwner)
{
    auto owner = makeMarkedImage();
    {
        PixImage ghost(0);
        // The inner scope ends the ghost's life before the owner is checked again. If the ghost's
        // destructor freed the borrowed buffers, the checks after the scope would read released
        // memory.
        ghost.BecomeGhostOf(owner.get());
        EXPECT_TRUE(ghost.IsGhost());
        EXPECT_EQ(ghost.Info().ghostOwner, owner.get());
        EXPECT_EQ(ghost.Dib(), owner->Dib());
        EXPECT_EQ(ghost.AlphaPlane(), owner->AlphaPlane());
        expectMarkedPixels(ghost);

        // A ghost owns nothing: it neither frees nor replaces buffers.
        EXPECT_FALSE(ghost.FreeBuffers());
        EXPECT_FALSE(ghost.FreeFrames());
        EXPECT_EQ(ghost.Create(2, 2, 24, 1), nullptr);
        // DropAlphaPlane gives no result to test, so the pointer comparison a few lines down is
        // what shows that the call had no effect.
        ghost.DropAlphaPlane();
        EXPECT_FALSE(ghost.DropSelectionPlane());
        EXPECT_FALSE(ghost.MirrorAlphaPlane());
        EXPECT_EQ(ghost.AlphaPlane(), owner->AlphaPlane());
        PixImage other(1, 1, 24, 1);
        EXPECT_FALSE(ghost.TakeBuffersFrom(other, true));
    }
    expectMarkedPixels(*owner);
    EXPECT_EQ(owner->AlphaAt(1, 2), 33);
}

TEST(PixImageLifecycle, CopyOfAGhostIsAGhostOfIt)
{
    auto owner = makeMarkedImage();
    PixImage ghost(0);
    ghost.BecomeGhostOf(owner.get());
    PixImage copy(0);
    ASSERT_TRUE(copy.CopyFromImage(ghost, true, true, true));
    EXPECT_TRUE(copy.IsGhost());
    // The copy shares the DIB of the original owner, so it depends on the owner's lifetime just as
    // the first ghost does.
    EXPECT_EQ(copy.Dib(), owner->Dib());
}

TEST(PixImageLifecycle, GhostThatCopiesBecomesAnOwnerWithoutTouchingItsFormerOwner)
{
    auto owner = makeMarkedImage();
    PixImage ghost(0);
    ghost.BecomeGhostOf(owner.get());
    PixImage other(2, 2, 24, 3);
    // Create refuses to run on a ghost, yet copying into one works: the ghost drops its borrowed
    // pointers and gets buffers of its own. The owner's picture must come through unchanged.
    ASSERT_TRUE(ghost.CopyFromImage(other, true, false, false));
    EXPECT_FALSE(ghost.IsGhost());
    EXPECT_EQ(ghost.Width(), 2);
    expectMarkedPixels(*owner);
}

TEST(PixImageLifecycle, BecomeGhostOfNullChangesNothing)
{
    PixImage image(3, 3, 24, 1);
    BYTE* dib = image.Dib();
    image.BecomeGhostOf(nullptr);
    EXPECT_FALSE(image.IsGhost());
    EXPECT_EQ(image.Dib(), dib);
}

TEST(PixImageLifecycle, AdoptInfoBlockTakesSettingsOnlyWhileEmpty)
{
    PixImage settings(2, 2, 24, 4);
    settings.Info().escapeCode = -1;
    settings.Info().frameIndex = 2;

    PixImage empty(5);
    empty.AdoptInfoBlock(settings);
    // The settings are taken over while the target has no DIB, but the pixel pointer is not, since
    // it would refer to memory that belongs to the other image.
    EXPECT_EQ(empty.Info().escapeCode, -1);
    EXPECT_EQ(empty.Info().frameIndex, 2);
    // Buffer pointers stay the image's own.
    EXPECT_EQ(empty.Info().pixelData, nullptr);

    PixImage full(2, 2, 24, 5);
    full.AdoptInfoBlock(settings);
    // An image with a DIB ignores the call, so escapeCode keeps its initial 0 and the type id
    // stays 5.
    EXPECT_EQ(full.Info().escapeCode, 0);
    EXPECT_EQ(full.TypeId(), 5u);
}

TEST(PixImageLifecycle, FreeFramesDeletesKeptFrames)
{
    PixImage image(0);
    ASSERT_TRUE(image.KeepFrame(new PixImage(1, 1, 24, 2)));
    image.Info().frameCount = 1;
    EXPECT_TRUE(image.FreeFrames());
    EXPECT_EQ(image.KeptFrameCount(), 0);
    EXPECT_EQ(image.Info().frameCount, 0);
    // Freeing an empty list also counts as success; a false result is what a ghost gives.
    EXPECT_TRUE(image.FreeFrames());
}

}  // namespace
