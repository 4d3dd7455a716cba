/*
 * Feeds a picture into one running 64-bit hash in a fixed order: width, height and depth, then the
 * pixel rows, then the palette and alpha plane if there are any. Order counts, so moving a step
 * changes the digest. The size goes in first so that pictures with equal bytes but another shape,
 * say 2x8 and 4x4, give different input.
 */
#include "picture_digest.h"

#include <cstddef>

#include "image/core/pix_image.h"

namespace {

class Fnv1a {
public:
    void add(const void* data, size_t length)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < length; ++i) {
            value_ = (value_ ^ bytes[i]) * kPrime;
        }
    }
    void addWord(uint32_t word) { add(&word, sizeof(word)); }
    uint64_t value() const { return value_; }

private:
    static constexpr uint64_t kPrime = 0x100000001B3ull;
    uint64_t value_ = 0xCBF29CE484222325ull;
};

void addRows(Fnv1a& hash, const PixImage& image)
{
    // Widened first, so the product cannot overflow 32 bits.
    const uint64_t rowBits = static_cast<uint64_t>(image.Width()) * image.BitCount();
    const size_t fullBytes = static_cast<size_t>(rowBits / 8);
    // Ten 1-bit pixels give one full byte and 2 spare bits; 0xFF00 >> 2 then keeps the top two
    // bits, 0xC0, of the next byte.
    const unsigned spareBits = static_cast<unsigned>(rowBits % 8);
    for (int32_t row = 0; row < image.Height(); ++row) {
        const uint8_t* pixels = image.RowAddress(row);
        if (pixels == nullptr) {
            return;
        }
        hash.add(pixels, fullBytes);
        if (spareBits != 0) {
            // Pixels fill a byte from its high bits.
            const uint8_t used = static_cast<uint8_t>(pixels[fullBytes] & (0xFF00u >> spareBits));
            hash.add(&used, 1);
        }
    }
}

void addAlphaPlane(Fnv1a& hash, const PixImage& image)
{
    for (int32_t row = 0; row < image.Height(); ++row) {
        const uint8_t* alpha = image.AlphaAddress(0, row);
        if (alpha == nullptr) {
            return;
        }
        hash.add(alpha, static_cast<size_t>(image.Width()));
    }
}

}  // namespace

uint64_t pictureDigest(const PixImage& image)
{
    Fnv1a hash;
    hash.addWord(static_cast<uint32_t>(image.Width()));
    hash.addWord(static_cast<uint32_t>(image.Height()));
    hash.addWord(image.BitCount());
    addRows(hash, image);
    if (const RGBQUAD* palette = image.PaletteAddress()) {
        hash.add(palette, sizeof(RGBQUAD) * image.PaletteSize());
    }
    if (image.AlphaPlane() != nullptr) {
        addAlphaPlane(hash, image);
    }
    return hash.value();
}
