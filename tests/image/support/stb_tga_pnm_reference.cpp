// stb_image for TGA and PNM, the independent reader the TGA and PNM tests
// compare with. Its own static copy, apart from the PNG one.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_PNM
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "decoder_fixtures.h"

namespace image_test {

ReferencePicture stbDecode(const std::string& bytes)
{
    ReferencePicture picture;
    int channels = 0;
    // The file's own channel count: this stb_image version converts 16-bit
    // PNM samples to another channel count as if they were 8-bit.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &picture.width, &picture.height,
                                            &channels, 0);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        picture.error = reason != nullptr ? reason : "refused";
        return picture;
    }
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    picture.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = pixels + i * channels;
        const bool colour = channels >= 3;
        const bool alpha = channels == 2 || channels == 4;
        picture.rgba[4 * i] = p[0];
        picture.rgba[4 * i + 1] = colour ? p[1] : p[0];
        picture.rgba[4 * i + 2] = colour ? p[2] : p[0];
        picture.rgba[4 * i + 3] = alpha ? p[channels - 1] : 255;
    }
    stbi_image_free(pixels);
    return picture;
}

}  // namespace image_test
