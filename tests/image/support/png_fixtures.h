#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_compare.h"

class PixImage;

namespace image_test {

std::string be16(uint16_t value);
std::string be32(uint32_t value);

// One chunk of a PNG file: where its length field starts, its data length
// and its type.
struct PngChunk {
    size_t offset;
    uint32_t length;
    std::string type;

    size_t end() const { return offset + 12 + length; }
};
// The chunks after the signature, in order, up to the first that does not
// fit in the file.
std::vector<PngChunk> pngChunks(const std::string& file);
// Length, type, data and CRC.
std::string pngChunk(const std::string& type, const std::string& data);
// The file with the chunk's data byte at `at` replaced and the CRC made to
// match again.
std::string withChunkByte(const std::string& file, const PngChunk& chunk, size_t at, char value);

// A PNG put together byte by byte, so that tests control every chunk:
// signature, IHDR, PLTE, tRNS, pHYs, `extra`, one IDAT (every row with
// filter 0), IEND.
struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t bitDepth = 8;
    uint8_t colorType = 2;
    // Top row first, packed samples (16-bit ones big-endian) without the
    // filter byte.
    std::vector<std::string> rows;
    std::string plte;  // red, green, blue triples
    std::string trns;
    std::string phys;
    std::string extra;
};
std::string buildPng(const PngSpec& spec);
std::string physData(uint32_t perUnitX, uint32_t perUnitY, uint8_t unit);


// Our picture's colour at column x and row `topRow` counted from the top,
// with the alpha the image model gives it: the alpha plane, else the
// palette's alpha, else transparent index or colour, else opaque.
RGBQUAD pictureRgba(const PixImage& image, int32_t x, int32_t topRow);

bool decodeBytes(PixImage& image, const std::string& bytes, uint32_t typeId);
std::string encodeBytes(PixImage& image, uint32_t typeId, bool* encoded = nullptr);

// Files in a folder matching a pattern, sorted, as full paths.
std::vector<std::wstring> filesIn(const std::wstring& folder, const wchar_t* pattern);
// A folder of the dependency root's test data (libpng's PNG suites).
std::wstring depsTestdata(const wchar_t* relative);
std::string narrow(const std::wstring& text);

}  // namespace image_test
