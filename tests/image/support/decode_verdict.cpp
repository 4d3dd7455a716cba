/*
 * Decodes one file and checks all parts of the expected outcome with non-fatal checks, so a
 * mismatch in one still reports the others and the caller gets the decode's result.
 */
#include "decode_verdict.h"

#include <gtest/gtest.h>

#include "image/core/pix_image.h"
#include "png_fixtures.h"

namespace image_test {

bool expectDecodeVerdict(PixImage& image, const std::string& bytes, uint32_t typeId, const char* refusal)
{
    const bool decoded = decodeBytes(image, bytes, typeId);
    if (refusal == nullptr) {
        EXPECT_TRUE(decoded) << image.LastError();
        EXPECT_TRUE(image.HasDib());
    } else {
        EXPECT_FALSE(decoded);
        EXPECT_STREQ(image.LastError(), refusal);
        EXPECT_FALSE(image.HasDib());
    }
    return decoded;
}

}  // namespace image_test
