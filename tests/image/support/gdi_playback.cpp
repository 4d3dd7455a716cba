/*
 * Plays an EMF through GDI onto a canvas of the image's size, filled with the window colour, and
 * counts the pixels where the decoded image differs.
 */
#include "support/gdi_playback.h"

#include <windows.h>

#include <cstdint>

#include "image/core/pix_image.h"
#include "support/memory_canvas.h"
#include "support/picture_compare.h"

namespace image_test {

namespace {

// COLORREF keeps red in its low byte, so the channels are swapped round: 0x00F0E0D0 becomes
// 0xD0E0F0, the order used in the comparison below.
uint32_t windowColour()
{
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

size_t pixelsDifferingFromGdiPlayback(const PixImage& image, const std::string& bytes)
{
    MemoryCanvas canvas(image.Width(), image.Height(), windowColour());
    HENHMETAFILE metafile =
        SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    if (metafile == nullptr || !canvas.ready()) {
        DeleteEnhMetaFile(metafile);
        return SIZE_MAX;
    }
    const RECT area{0, 0, image.Width(), image.Height()};
    PlayEnhMetaFile(canvas.dc(), metafile, &area);
    DeleteEnhMetaFile(metafile);
    const ReferencePicture ours = pictureOf(image);
    size_t differing = 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Four bytes a pixel: in a picture 10 wide, (3, 2) starts at (20 + 3) * 4 = 92. The
            // fourth byte, alpha, is not compared.
            const uint8_t* p = &ours.rgba[(static_cast<size_t>(y) * image.Width() + x) * 4];
            const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            differing += colour != canvas.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

}  // namespace image_test
