#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png_fixtures.h"

// Photoshop documents built byte by byte for the PSD reader's tests: every
// value big-endian, laid out as the document format has it.
namespace image_test {

// be16 and be32 come from png_fixtures.h.
std::string beF64(double value);
// A 32-bit length and the bytes.
std::string lengthPrefixed(const std::string& bytes);

std::string psdFileHeader(uint16_t channels, int32_t height, int32_t width, uint16_t depth, uint16_t mode);
// One image resource block: signature, id, empty name, size, data, pad.
std::string psdResource(uint16_t id, const std::string& data);
// One additional-layer-information block (odd lengths padded).
std::string psdAdditionalInfo(const char* key, const std::string& data);

struct PsdChannel {
    int16_t id;
    std::string stored;  // compression code and data
};

struct PsdLayerSpec {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannel> channels;
    std::string blendKey = "norm";
    uint8_t opacity = 255;
    uint8_t clipping = 0;
    uint8_t flags = 0;
    std::string maskData;  // with its 32-bit size
    std::string blendingRanges = lengthPrefixed(std::string(8, '\0') + std::string(8, '\0'));
    std::string name;
    std::string extra;  // additional layer information blocks
};

std::string psdLayerRecord(const PsdLayerSpec& layer);
// A layer-information block: length, count, records, channel data.
std::string psdLayerInfo(const std::vector<PsdLayerSpec>& layers, int16_t storedCount = 0);
// The layer and mask section around its content.
std::string psdLayerAndMask(const std::string& content);
// A layer and mask section of one empty layer with its count stored negated,
// which marks the plane after the merged colour planes as transparency.
std::string psdTransparencyMarkingLayers();

// A raw channel block (compression 0) and a run-length one built with
// literal runs only, per row of `rowBytes`.
std::string psdRawChannel(const std::string& plane);
std::string psdPackBitsRows(const std::vector<std::string>& rows);
std::string psdPackBitsChannel(const std::string& plane, size_t rowBytes);
std::string psdZipChannel(const std::string& plane, bool predicted, size_t rowBytes, int depth);
std::string zlibCompress(const std::string& bytes);

struct PsdDocument {
    std::string header;
    std::string colourModeData;
    std::string resources;
    std::string layerAndMask;
    std::string imageData;  // compression code and data
};
std::string psdDocumentBytes(const PsdDocument& document);
// A small RGB document (8-bit, raw) of width x height from red, green and
// blue planes, with an optional extra section content.
std::string psdRgbDocument(int32_t width, int32_t height, const std::vector<std::string>& planes,
                           const std::string& resources = std::string(),
                           const std::string& layerAndMask = std::string());

// ---- descriptors ----
std::string descKey(const char* key);           // an identifier given by a 4-byte key
std::string descText(const std::string& text);  // an identifier given as text
std::string descUnicode(const std::u16string& text);
// A descriptor without its type key: name, class key, count and items.
std::string descObject(const char* classKey, const std::vector<std::string>& items);
std::string descItem(const std::string& key, const char* type, const std::string& value);
std::string descUnitDouble(const char* unit, double value);
std::string descEnum(const char* typeKey, const char* valueKey);
std::string descColour(double red, double green, double blue);
// A contour curve of points (input, output, corner?).
struct ContourPoint {
    double input, output;
    bool corner;
};
std::string descContour(const std::vector<ContourPoint>& points);

}  // namespace image_test

namespace image_test {

// A small RGB document whose layers carry a bit of everything the reader
// knows: a mask, effects in both forms, adjustment and fill layers, a text
// layer, a group, and a pattern block; ZIP, predicted ZIP and run-length
// channel data. A seed for the broken-file runs.
std::string psdRichDocument();

}  // namespace image_test
