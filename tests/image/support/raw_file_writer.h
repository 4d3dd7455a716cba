#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// Lossless JPEG (ITU-T T.81 process 14, SOF3) of `rows` lines of `columns`
// pixels with `components` interleaved samples each, one Huffman table over
// the difference categories 0..16.
std::string encodeLosslessJpeg(const std::vector<uint16_t>& samples, int columns, int rows, int components,
                               int precision, int predictor);

// Where a DNG keeps a preview of 8-bit RGB, as DNG converters write one:
// none; in the first directory, with the raw image in its SubIFD; or in the
// SubIFD of the raw image's directory.
enum class DngPreview { none, firstWithRawInSubIfd, inSubIfdOfRaw };

// A DNG (TIFF 6.0 with the DNG tags) holding one raw image.
struct DngSpec {
    int width = 0;  // of the stored raw frame
    int height = 0;
    int samplesPerPixel = 1;  // 1 for a colour filter array, 3 for linear DNG
    std::vector<uint16_t> samples;  // width x height x samplesPerPixel, rows top first
    int bits = 16;                  // 16, or fewer for bit-packed samples
    int compression = 1;            // 1 uncompressed, 7 lossless JPEG
    int tileWidth = 0;              // 0: strips (or one JPEG stream)
    int tileHeight = 0;
    // Every TileOffsets entry names the one stream of the whole frame, as a
    // damaged or hostile file may.
    bool tilesNameOneFrame = false;
    int rowsPerStrip = 0;    // of an untiled image; 0: one strip
    int stripGap = 0;        // bytes left unused after each strip
    int stripAlignment = 1;  // each strip starts at an offset that is a multiple of this
    int jpegComponents = 2;  // samples per JPEG pixel of a lossless JPEG CFA image
    // Empty APP1 segments after each lossless JPEG stream's SOI marker: a
    // header that costs reading but holds nothing.
    int jpegEmptySegments = 0;
    bool tilePaddingRepeatsEdge = false;  // past the frame, tiles repeat its last row and column; else zeros
    uint8_t cfa[4] = {0, 1, 1, 2};
    int cfaLayout = 1;  // 2: staggered, the layout a diagonal sensor is converted to
    int orientation = 1;
    unsigned black = 0;
    unsigned white = 65535;
    // top, left, bottom, right of the active area; all 0 = whole frame.
    unsigned activeArea[4] = {0, 0, 0, 0};
    std::vector<double> asShotNeutral = {1, 1, 1};
    std::vector<double> colorMatrix;  // 9 values (XYZ to camera), empty = none
    std::string make = "Vantor";
    std::string model = "Synthetic";
    std::string software;
    bool dataFirst = false;  // the raw data right after the header, the directory after it
    DngPreview preview = DngPreview::none;
    bool previewMarked = true;  // the preview's NewSubFileType (1) says what it is
    int previewWidth = 0;       // 0: the raw frame's size
    int previewHeight = 0;
    // A baseline JPEG of YCbCr (Compression 7), as converters write newer
    // previews; else one uncompressed strip.
    bool previewJpeg = false;
    // Uncompressed tiles of this size instead of one strip; 0: one strip.
    int previewTileWidth = 0;
    int previewTileHeight = 0;
    // A copy of 16-bit colour filter array samples, with colour filter tags
    // of its own (another pattern than the raw image's, staggered), instead
    // of 8-bit RGB.
    bool previewCfa = false;
};
std::string writeDng(const DngSpec& spec);

// A plain TIFF raw of a camera this decoder knows by its structure only:
// one strip of 8-bit, 12-bit packed (big-endian, MSB first) or 16-bit
// little-endian samples.
std::string writePlainTiffRaw(int width, int height, int bits, const std::vector<uint16_t>& samples,
                              const std::string& make, const std::string& software = "");

// The headered 10-bit layout of 5 bytes per 4 samples, after its 46-byte
// header (make, model, data offset, sizes).
std::string writeNokiaRaw(int width, int height, const std::vector<uint16_t>& samples);

}  // namespace image_test
