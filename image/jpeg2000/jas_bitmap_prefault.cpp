#include "image/jpeg2000/jas_bitmap_prefault.h"

#include <system_error>

namespace {

// The smallest page Windows commits.
constexpr size_t kPageBytes = 4096;

void touchPages(BYTE* pixels, size_t bytes)
{
    for (size_t offset = 0; offset < bytes; offset += kPageBytes) {
        pixels[offset] = 0;
    }
}

}  // namespace

JasBitmapPrefault::JasBitmapPrefault(BYTE* pixels, size_t bytes)
{
    try {
        worker_ = std::thread(touchPages, pixels, bytes);
    } catch (const std::system_error&) {
        // No thread to spare: the colour pass commits the pages itself.
    }
}

JasBitmapPrefault::~JasBitmapPrefault()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}
