// stb_image is compiled here, file-local, so that no other copy linked into
// the same program clashes with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <climits>
#include <cstring>

#include "ui/core/render/render_image_pixels.h"

namespace SkinUI {

bool DecodeRgbaImage(const BYTE* bytes, size_t size, RgbaImage* image)
{
    if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (decoded == nullptr) {
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    image->pixels.assign(decoded, decoded + count);
    image->width = width;
    image->height = height;
    stbi_image_free(decoded);
    return true;
}

}  // namespace SkinUI
