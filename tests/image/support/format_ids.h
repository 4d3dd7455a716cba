#pragma once

#include <cstdint>

namespace image_test {

// The format numbers the decoders are asked for by.
constexpr uint32_t kBmp = 1;
constexpr uint32_t kGif = 2;
constexpr uint32_t kJpeg = 3;
constexpr uint32_t kPng = 4;
constexpr uint32_t kIco = 5;
constexpr uint32_t kTiff = 6;
constexpr uint32_t kPsd = 20;

}  // namespace image_test
