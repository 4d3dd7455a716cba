// stb_image as the independent reader the PNG, BMP, JPEG and GIF tests compare against.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "png_fixtures.h"

namespace image_test {

ReferencePicture referenceDecode(const std::string& file)
{
    ReferencePicture picture;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()),
                                            &picture.width, &picture.height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        picture.error = reason != nullptr ? reason : "refused";
        return picture;
    }
    picture.rgba.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace image_test
