/*
 * Checks that a container paints from a memory DC it has been handed, and that it owns that DC and
 * its bitmap afterwards. The drawing tests put a 100 by 60 container at (10, 10) in a 120 by 80
 * host, paint it over white and count pixels of one exact colour, so a shifted or oversized copy
 * changes a count. The last test needs no host: it asks GDI whether the handles still exist.
 */
#include <gtest/gtest.h>

#include "support/control_host.h"
#include "support/offscreen_dib.h"
#include "ui/controls/container/trans_bk_container_ui.h"

using controls_testing::ControlHost;
using controls_testing::PaintInto;
using controls_testing::StoreSkinPng;
using SkinUI::CTransBkContainerUI;
using testing_support::OffscreenDib;

namespace {

// A memory DC holding a bitmap whose left half is red and right half blue.
struct Cache {
    // No destructor frees these handles: AdoptCache passes them to the container, and deleting
    // them here as well would free them twice.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    Cache(int width, int height)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
        // compatible with it could not show red or blue.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        RECT left = {0, 0, width / 2, height};
        RECT right = {width / 2, 0, width, height};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
    }
};

TEST(TransBkContainer, TypeAndInterfaces)
{
    CTransBkContainerUI container;
    EXPECT_STREQ(L"TransBkContainer", container.GetTypeName());
    EXPECT_EQ(&container, container.LookupInterface(L"TransBkContainer"));
    EXPECT_NE(nullptr, container.LookupInterface(L"Container"));
    EXPECT_EQ(nullptr, container.LookupInterface(L"transbkcontainer"));
}

TEST(TransBkContainer, WithoutACacheTheLayerDrawsNothingNotEvenItsBkImage)
{
    ControlHost host(120, 80);
    StoreSkinPng(L"trans_bk_test/green.png", 4, 4, std::vector<DWORD>(16, 0xFF00FF00));
    auto* container = host.Add(new CTransBkContainerUI, RECT{10, 10, 110, 70});
    container->ApplyAttribute(L"bkimage", L"file='trans_bk_test\\green.png'");
    OffscreenDib dib(120, 80, 0xFFFFFFFF);
    PaintInto(container, dib);
    EXPECT_EQ(120 * 80, dib.CountRgb(RECT{0, 0, 120, 80}, 0xFFFFFF));

    // A plain container draws the same picture.
    auto* plain = host.Add(new SkinUI::CContainerUI, RECT{10, 10, 110, 70});
    // Shows that the picture does load, so the white result above comes from the container and not
    // from a missing file.
    plain->ApplyAttribute(L"bkimage", L"file='trans_bk_test\\green.png'");
    PaintInto(plain, dib);
    EXPECT_EQ(100 * 60, dib.CountRgb(RECT{0, 0, 120, 80}, 0x00FF00));
}

TEST(TransBkContainer, CopiesTheCacheUnderTheDirtyPartOnly)
{
    ControlHost host(120, 80);
    auto* container = host.Add(new CTransBkContainerUI, RECT{10, 10, 110, 70});
    Cache cache(100, 60);
    container->AdoptCache(cache.dc, cache.bitmap);
    EXPECT_EQ(cache.dc, container->GetCacheDc());

    OffscreenDib dib(120, 80, 0xFFFFFFFF);
    PaintInto(container, dib);
    // The cache changes colour at x = 50, which lands at 10 + 50 = 60 in the host.
    EXPECT_EQ(50 * 60, dib.CountRgb(RECT{10, 10, 60, 70}, 0xFF0000));
    EXPECT_EQ(50 * 60, dib.CountRgb(RECT{60, 10, 110, 70}, 0x0000FF));
    EXPECT_EQ(120 * 80 - 100 * 60, dib.CountRgb(RECT{0, 0, 120, 80}, 0xFFFFFF));

    // A dirty rectangle over the right part copies from the cache's own
    // offset: only blue, only there.
    OffscreenDib part(120, 80, 0xFFFFFFFF);
    // The dirty rectangle reaches x = 200 but the container ends at 110, so 30 by 20 pixels are
    // drawn, starting at 80 - 10 = 70 in the cache, inside its blue half.
    container->PaintWithin(part.dc(), RECT{80, 30, 200, 50}, nullptr);
    // GDI may batch drawing calls, so they are flushed before the bitmap's pixels are counted.
    GdiFlush();
    EXPECT_EQ(30 * 20, part.CountRgb(RECT{80, 30, 110, 50}, 0x0000FF));
    EXPECT_EQ(120 * 80 - 30 * 20, part.CountRgb(RECT{0, 0, 120, 80}, 0xFFFFFF));

    // Outside the container nothing is drawn.
    OffscreenDib outside(120, 80, 0xFFFFFFFF);
    container->PaintWithin(outside.dc(), RECT{0, 72, 120, 80}, nullptr);
    GdiFlush();
    EXPECT_EQ(120 * 80, outside.CountRgb(RECT{0, 0, 120, 80}, 0xFFFFFF));
}

TEST(TransBkContainer, ReleasingTheCacheDeletesItsDcAndBitmap)
{
    auto* container = new CTransBkContainerUI;
    Cache first(10, 10);
    Cache second(10, 10);
    container->AdoptCache(first.dc, first.bitmap);
    container->AdoptCache(second.dc, second.bitmap);  // the first is released
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(first.dc));
    EXPECT_EQ(0u, GetObjectType(first.bitmap));
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(second.dc));
    container->Dispose();
    EXPECT_EQ(0u, GetObjectType(second.dc));
    EXPECT_EQ(0u, GetObjectType(second.bitmap));
    container = nullptr;
}

}  // namespace
