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
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &picture.width, &picture.height,
                                            &channels, 4);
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
