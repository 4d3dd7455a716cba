// The colour bitmap built inside the first component's own sample plane:
// where its rows may start, the walk against the rows the fresh-bitmap path
// writes, and pictures through the decoder that take that path or must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_colour_in_plane.h"
#include "image/jpeg2000/jas_colour_layout.h"
#include "image/jpeg2000/jas_colour_rows.h"
#include "image/jpeg2000/jas_raster.h"
#include "support/fixture_files.h"
#include "support/j2k_writer.h"

namespace {

using namespace image_test;

// The rows offset must leave at least this much room in front of it, because the header goes into
// the same buffer just before the first bitmap row.
constexpr size_t kInPlaneHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kCodeStreamTypeId = 12;

// Bytes from one 24-bit bitmap row to the next, padding included: 227 pixels take 681 bytes and
// are padded to 684.
size_t strideOf(int32_t width)
{
    return static_cast<size_t>(PixImage::RowStrideFor(width, 24));
}

// Samples over the whole range of the precision and a little beyond it, so
// that clamping shows too.
std::vector<int32_t> samplesFor(size_t count, uint32_t precision, bool isSigned, uint32_t seed)
{
    // 64-bit, so that the span and the sums below it cannot overflow at high precisions.
    const int64_t span = int64_t{1} << precision;
    const int64_t lowest = isSigned ? -span / 2 : 0;
    std::vector<int32_t> samples(count);
    for (int32_t& sample : samples) {
        seed = seed * 1103515245u + 12345u;
        // Goes two levels past each end of the range: 8-bit unsigned samples run from -2 to 257,
        // signed 12-bit ones from -2050 to 2049. The shift drops the generator's low bits, which
        // repeat after short periods.
        sample = static_cast<int32_t>(lowest - 2 + static_cast<int64_t>(seed >> 8) % (span + 4));
    }
    return samples;
}

// Checks the offset by arithmetic alone: the plane addresses are made-up numbers and no memory is
// touched.
TEST(JasColourInPlane, RowsStartOnACacheLineWhereNoWriteReachesAnUnreadSample)
{
    struct Row {
        int32_t width;
        int32_t height;
        bool alwaysFits;
    };
    // Below 4 pixels a row gains nothing; 10 pixels gain 8 bytes, less than
    // the header.
    const Row rows[] = {{1, 1, false},  {3, 500, false}, {10, 1, false},   {10, 2, false},
                        {107, 1, true}, {107, 2, true},  {227, 149, true}, {2048, 1536, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        // A sample takes 4 bytes and a pixel 3, so each bitmap row is shorter than its sample row
        // by this much: 908 - 684 = 224 bytes at 227 pixels, but 12 - 12 = 0 at 3 pixels.
        const uint64_t gain = 4 * static_cast<uint64_t>(row.width) - strideOf(row.width);
        const uint64_t middle = static_cast<uint64_t>(row.height - 1) / 2;
        // Steps through the 16 places a 4-byte sample can have within 64 bytes, since the answer
        // depends on where the plane happens to lie.
        for (uintptr_t address = 0x10000; address < 0x10040; address += 4) {
            const std::optional<size_t> offset = jasColourRowsOffsetInPlane(row.width, row.height, address);
            // The verdict must be the same at every address. At 107 x 1 the offset may lie from 40
            // to 104, a window of 64 bytes; at 10 x 2 it may be 8 at most, which leaves no room
            // for the header.
            EXPECT_EQ(offset.has_value(), row.alwaysFits) << "plane at " << address;
            if (!offset) {
                continue;
            }
            EXPECT_EQ((address + *offset) % PixImage::kPixelRowAlignment, 0u);
            EXPECT_GE(*offset, kInPlaneHeaderBytes);
            // These two bounds put the middle bitmap row inside the middle sample row. Rows before
            // it then start no earlier than their own sample row, and rows after it end no later
            // than theirs, so a walk from the middle outwards that reads each mirrored pair before
            // storing it overwrites only samples already read. At 227 x 149 the middle is row 74
            // and the offset lies between 16,576 and 16,800.
            EXPECT_GE(*offset, middle * gain);
            EXPECT_LE(*offset, (middle + 1) * gain);
        }
    }
}

// Three planes of samples, the first at a chosen distance from a cache line,
// and the raster over them.
class ColourPlanes {
public:
    ColourPlanes(int32_t width, int32_t height, uint32_t precision, bool isSigned, bool ycc, size_t misalignment)
    {
        const size_t count = static_cast<size_t>(width) * height;
        // Slack for the shift of the first plane, which is counted in samples and not bytes: a
        // misalignment of 9 moves it by 36 bytes.
        first_.resize(count + 64);
        firstOffset_ = misalignment;
        const std::vector<int32_t> red = samplesFor(count, precision, isSigned, 7);
        std::copy(red.begin(), red.end(), first_.begin() + static_cast<ptrdiff_t>(firstOffset_));
        // Each plane has its own seed, so that exchanged channels would show in the comparison.
        second_ = samplesFor(count, precision, isSigned, 8);
        third_ = samplesFor(count, precision, isSigned, 9);
        for (const int32_t* samples : {FirstPlane(), second_.data(), third_.data()}) {
            JasComponent component;
            component.width = width;
            component.height = height;
            component.precision = precision;
            component.isSigned = isSigned;
            // The raster points into the vectors, which must not be resized from here on. Writing
            // through FirstPlane() therefore changes what the raster's first component reads.
            component.samples = samples;
            raster_.components.push_back(component);
        }
        raster_.ycc = ycc;
    }

    int32_t* FirstPlane() { return first_.data() + firstOffset_; }
    const JasRaster& Raster() const { return raster_; }

private:
    std::vector<int32_t> first_;
    size_t firstOffset_ = 0;
    std::vector<int32_t> second_;
    std::vector<int32_t> third_;
    JasRaster raster_;
};

TEST(JasColourInPlane, WalkWritesTheRowsOfTheFreshBitmapPath)
{
    struct Row {
        int32_t width;
        int32_t height;
        uint32_t precision;
        bool isSigned;
        bool ycc;
    };
    const Row rows[] = {
        {227, 149, 8, false, false},  // odd height, rows padded by 3 bytes
        {227, 150, 8, false, false},  // even height
        {110, 1, 8, false, false},    {110, 2, 8, false, false}, {110, 3, 8, false, false},
        {128, 4, 8, false, false},    // rows without padding
        {131, 37, 16, false, false},  // shifted down by 8
        {301, 8, 12, true, false},    // signed, shifted down by 4
        {256, 9, 8, false, true},     // sYCC converted
        {2048, 5, 8, false, false},
    };
    for (const Row& row : rows) {
        for (size_t misalignment : {0, 3, 9}) {
            SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + ", " +
                         std::to_string(row.precision) + " bits, plane " + std::to_string(misalignment * 4) +
                         " bytes past a cache line");
            // Built afresh for each case, because the walk in the plane destroys the first
            // component's samples.
            ColourPlanes planes(row.width, row.height, row.precision, row.isSigned, row.ycc, misalignment);
            const size_t stride = strideOf(row.width);
            std::vector<BYTE> expected(stride * static_cast<size_t>(row.height), 0);
            // Has to run before the walk in the plane, while the first plane still holds its
            // samples.
            jasStoreColourRows(*jasColourLayout(planes.Raster()), row.ycc, expected.data(), stride);

            auto* plane = reinterpret_cast<BYTE*>(planes.FirstPlane());
            const std::optional<size_t> offset =
                jasColourRowsOffsetInPlane(row.width, row.height, reinterpret_cast<uintptr_t>(plane));
            ASSERT_TRUE(offset.has_value());
            jasStoreColourRowsInPlane(*jasColourLayout(planes.Raster()), row.ycc, plane, *offset);
            // The rows must end inside the plane before they are compared. At 227 x 149 they take
            // 101,916 bytes from an offset of 16,800 at most, and the plane has 135,292.
            const size_t planeBytes = 4 * static_cast<size_t>(row.width) * row.height;
            ASSERT_LE(*offset + expected.size(), planeBytes);
            for (int32_t r = 0; r < row.height; ++r) {
                // Compares whole strides, so the padding counts too and no remains of old samples
                // may be left in it.
                ASSERT_EQ(std::memcmp(plane + *offset + r * stride, expected.data() + r * stride, stride), 0)
                    << "bitmap row " << r;
            }
        }
    }
}

// The expected byte of a sample, as the decoder scales it: made unsigned,
// clamped to the precision, shifted down to 8 bits.
BYTE levelOf(int32_t sample, uint32_t precision, bool isSigned)
{
    const int64_t largest = (int64_t{1} << precision) - 1;
    // Signed samples are raised by half the range before clamping: at 12 bits, 100 becomes 2148
    // and then 2148 >> 4 = 134, while -2050 clamps to 0.
    const int64_t value = std::clamp<int64_t>(sample + (isSigned ? int64_t{1} << (precision - 1) : 0), 0, largest);
    return static_cast<BYTE>(value >> (precision > 8 ? precision - 8 : 0));
}

// Either path must give the same picture, so the test looks only at the decoded result. The 9 x 5
// case cannot fit: its rows gain 8 bytes each, which allows an offset of 24 at most, less than the
// header.
TEST(JasColourInPlane, CodeStreamsDecodeToTheirSamplesInPlaneOrThroughTheFallback)
{
    struct Row {
        const char* name;
        int32_t width;
        int32_t height;
        uint32_t precision;
        bool isSigned;
        // Of the first component; any but 1 makes it coarser than the
        // others, which takes the grey component path, and that must leave
        // the first plane alone.
        uint32_t firstSubsampling;
    };
    const Row rows[] = {
        {"16-bit colour in place", 131, 37, 16, false, 1},
        {"signed 12-bit colour in place", 160, 36, 12, true, 1},
        {"8-bit colour too narrow for the plane", 9, 5, 8, false, 1},
        {"first component subsampled, shown per component", 131, 37, 8, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<J2kComponent> components(3);
        for (size_t c = 0; c < components.size(); ++c) {
            const uint32_t step = c == 0 ? row.firstSubsampling : 1;
            // Both sides round up, as a partly covered step still has a sample: 131 x 37 at a step
            // of 2 gives 66 x 19.
            const size_t count = static_cast<size_t>((row.width + step - 1) / step) * ((row.height + step - 1) / step);
            components[c].subsampling = step;
            // Within the precision: a lossless code stream keeps them as they are.
            std::vector<int32_t> samples = samplesFor(count, row.precision, row.isSigned, 100 + c);
            const int32_t least = row.isSigned ? -(1 << (row.precision - 1)) : 0;
            const int32_t most = least + (1 << row.precision) - 1;
            for (int32_t& sample : samples) {
                // Without this, the values samplesFor places outside the range could not be stored
                // at the stated precision, and the expected levels would rest on samples the file
                // does not hold.
                sample = std::clamp(sample, least, most);
            }
            components[c].samples = std::move(samples);
        }
        const std::string file = losslessCodeStream(row.width, row.height, row.precision, row.isSigned, components);
        ASSERT_FALSE(file.empty());
        const bool colour = row.firstSubsampling == 1;
        // A colour picture is one frame. With the first component subsampled, each component is a
        // grey frame of its own size: 66 x 19 for the first, 131 x 37 for the others.
        for (int32_t frame = 0; frame < (colour ? 1 : 3); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            PixImage image;
            image.Info().frameIndex = frame;
            ASSERT_TRUE(decodeBytes(image, file, kCodeStreamTypeId)) << image.LastError();
            const J2kComponent& shown = components[static_cast<size_t>(frame)];
            const int32_t width = (row.width + static_cast<int32_t>(shown.subsampling) - 1) /
                                  static_cast<int32_t>(shown.subsampling);
            const int32_t height = (row.height + static_cast<int32_t>(shown.subsampling) - 1) /
                                   static_cast<int32_t>(shown.subsampling);
            ASSERT_EQ(image.Width(), width);
            ASSERT_EQ(image.Height(), height);
            ASSERT_EQ(image.BitCount(), colour ? 24u : 8u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Info().pixelData) % PixImage::kPixelRowAlignment, 0u);
            // Header, palette and pixels must follow one another without a gap, even though it is
            // the pixels that are aligned and not the header.
            EXPECT_EQ(image.Info().pixelData, image.Dib() + kInPlaneHeaderBytes + 4 * image.PaletteSize());
            int mismatches = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const size_t at = static_cast<size_t>(y) * width + x;
                    // Samples run from the top row down while ColorAt counts rows from the bottom,
                    // so sample row 0 of 37 is read as row 36.
                    const RGBQUAD pixel = image.ColorAt(x, height - 1 - y, false);
                    BYTE expected[3];
                    for (size_t c = 0; c < 3; ++c) {
                        // A grey frame must show its one component in red, green and blue alike.
                        const J2kComponent& source = colour ? components[c] : shown;
                        expected[c] = levelOf(source.samples[at], row.precision, row.isSigned);
                    }
                    if (pixel.rgbRed != expected[0] || pixel.rgbGreen != expected[1] || pixel.rgbBlue != expected[2]) {
                        ++mismatches;
                    }
                }
            }
            // Counted over the frame, so that a broken decode gives one failure and not one for
            // each pixel.
            EXPECT_EQ(mismatches, 0);
        }
    }
}

}  // namespace
