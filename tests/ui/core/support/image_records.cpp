/*
 * Builds test images from 0xAARRGGBB pixels and reads pixels back from the render engine's
 * records. RgbaFromArgb is the common first step: its result goes either to CreateImageRecord or
 * to the PNG encoder. Records travel in an owning pointer whose deleter hands them to
 * CUIRender::FreeImageRecord.
 */
#include "tests/ui/core/support/image_records.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>

#include "ui/core/render/ui_render.h"

namespace testing_support {

void ImageRecordDeleter::operator()(SkinUI::UIImageRecord* record) const
{
    SkinUI::CUIRender::FreeImageRecord(record, true);
}

SkinUI::RgbaImage RgbaFromArgb(int width, int height, const std::vector<DWORD>& argb)
{
    SkinUI::RgbaImage image;
    image.width = width;
    image.height = height;
    for (DWORD pixel : argb) {
        // The order is red, green, blue, alpha: 0x80FF4020 becomes the bytes FF 40 20 80.
        image.pixels.push_back(static_cast<BYTE>(pixel >> 16));
        image.pixels.push_back(static_cast<BYTE>(pixel >> 8));
        image.pixels.push_back(static_cast<BYTE>(pixel));
        image.pixels.push_back(static_cast<BYTE>(pixel >> 24));
    }
    return image;
}

OwnedImageRecord MakeImageRecord(int width, int height, const std::vector<DWORD>& argb, DWORD maskColor)
{
    return OwnedImageRecord(SkinUI::CreateImageRecord(RgbaFromArgb(width, height, argb), maskColor));
}

std::vector<BYTE> EncodePng(int width, int height, const std::vector<DWORD>& argb)
{
    const SkinUI::RgbaImage image = RgbaFromArgb(width, height, argb);
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(image.pixels.data(), width * 4, width, height, 4, &length);
    // A null result gives an empty vector; otherwise the bytes are copied before the encoder's
    // buffer is freed.
    std::vector<BYTE> bytes(png, png + (png != nullptr ? length : 0));
    STBIW_FREE(png);
    return bytes;
}

DWORD RecordPixel(const SkinUI::UIImageRecord& record, int x, int y)
{
    ::GdiFlush();
    DWORD pixel = 0;
    // Rows follow each other without padding: in a record 10 pixels wide, (3, 2) is at byte (2 *
    // 10 + 3) * 4 = 92.
    std::memcpy(&pixel, record.pixels + (static_cast<size_t>(y) * record.width + x) * 4, sizeof(pixel));
    return pixel;
}

}  // namespace testing_support
