#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ui/core/render/render_image_pixels.h"
#include "ui/core/render/ui_image_record.h"

namespace testing_support {

struct ImageRecordDeleter {
    void operator()(SkinUI::UIImageRecord* record) const;
};
using OwnedImageRecord = std::unique_ptr<SkinUI::UIImageRecord, ImageRecordDeleter>;

// Straight (not premultiplied) 0xAARRGGBB pixels, rows top first, as RGBA bytes.
SkinUI::RgbaImage RgbaFromArgb(int width, int height, const std::vector<DWORD>& argb);

// An image record made by the render engine from straight ARGB pixels.
OwnedImageRecord MakeImageRecord(int width, int height, const std::vector<DWORD>& argb, DWORD maskColor = 0);

// Straight ARGB pixels encoded as a PNG file (by stb_image_write).
std::vector<BYTE> EncodePng(int width, int height, const std::vector<DWORD>& argb);

// The record's DIB pixels (premultiplied 0xAARRGGBB), rows top first.
DWORD RecordPixel(const SkinUI::UIImageRecord& record, int x, int y);

}  // namespace testing_support
