// stb_image as the independent reader the decoder tests compare against.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_ONLY_PNM
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "picture_compare.h"

namespace image_test {

ReferencePicture referenceDecode(const std::string& file)
{
    ReferencePicture picture;
    int channels = 0;
    // The file's own channel count, expanded here: this stb_image version
    // converts 16-bit PNM samples to another channel count as if they were
    // 8-bit.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()),
                                            &picture.width, &picture.height, &channels, 0);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        picture.error = reason != nullptr ? reason : "refused";
        return picture;
    }
    picture.rgba = expandToRgba(pixels, static_cast<size_t>(picture.width) * picture.height, channels);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace image_test
