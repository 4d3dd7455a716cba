/*
 * Applies the sensor corrections listed in the maker data to the picture already stored.
 * phase_one_correct walks a directory of tagged entries and runs each known correction in file
 * order, straight on the image, so later ones see the results of earlier ones. The black curve is
 * the exception: entries only compete to be chosen, and the winner is applied last. Sizes read
 * from the file are checked against the bytes left before tables are allocated or filled.
 */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/makers/phase_one.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// Neighbour offsets (row, column) of the defect repair.
constexpr int kNeighbours[12][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},  {-2, 0}, {0, -2},
                                    {0, 2},   {2, 0},  {-2, -2}, {-2, 2}, {2, -2}, {2, 2}};

// A position past the end counts as nothing left, so callers can compare sizes without meeting a
// negative number.
int64_t bytesLeft(raw_context* p)
{
    const int64_t left = stream_size(p) - raw_tell(p);
    return left > 0 ? left : 0;
}

// Rebuilds a whole column from its neighbours, none of which lie in the column itself. Neighbours
// outside the picture count as 0.
void repairColumn(raw_context* p, int col)
{
    for (int row = 0; row < p->height; ++row) {
        unsigned value = 0;
        if (cfa_colour_at(p, row, col) == 1) {
            int v[4];
            int sum = 0;
            for (int i = 0; i < 4; ++i) {
                v[i] = static_cast<int>(phase_one_pixel_at(p, row + kNeighbours[i][0], col + kNeighbours[i][1]));
                sum += v[i];
            }
            int worst = 0;
            int largest = 0;
            for (int i = 0; i < 4; ++i) {
                // This is four times the distance from the mean, which avoids a division. For 100,
                // 104, 102 and 200 the last one is farthest, and the other three average to 102.
                const int off = abs(4 * v[i] - sum);
                if (off > largest) {
                    largest = off;
                    worst = i;
                }
            }
            value = static_cast<unsigned>((sum - v[worst]) / 3.0 + 0.5);
        } else {
            unsigned diagonal = 0;
            for (int i = 8; i < 12; ++i) {
                diagonal += phase_one_pixel_at(p, row + kNeighbours[i][0], col + kNeighbours[i][1]);
            }
            // The weights add up to one (4 x 0.0732233 + 2 x 0.3535534), so a flat area keeps its
            // level.
            value = static_cast<unsigned>(0.5 + diagonal * 0.0732233 +
                                          (phase_one_pixel_at(p, row, col - 2) + phase_one_pixel_at(p, row, col + 2)) *
                                              0.3535534);
        }
        store_sample(p, row, col, value);
    }
}

void repairPixel(raw_context* p, int row, int col)
{
    // Colour 1 also finds its own colour on the near diagonals, entries 0 to 3; other colours need
    // steps of two, entries 4 to 11. The order of kNeighbours therefore matters.
    const int first = cfa_colour_at(p, row, col) == 1 ? 0 : 4;
    unsigned sum = 0;
    for (int i = first; i < first + 8; ++i) {
        sum += phase_one_pixel_at(p, row + kNeighbours[i][0], col + kNeighbours[i][1]);
    }
    store_sample(p, row, col, (sum + 4) >> 3);
}

void readDefects(raw_context* p, int64_t length)
{
    length = std::min<int64_t>(length, bytesLeft(p));
    // Records take 8 bytes, and a partial one at the end is dropped: a length of 20 gives two.
    while ((length -= 8) >= 0) {
        const int col = read_u16(p) - p->left_margin;
        const int row = read_u16(p) - p->top_margin;
        const unsigned type = read_u16(p);
        read_u16(p);
        // The row is checked only for single-pixel repairs, since a column repair ignores it.
        if (col < 0 || col >= p->width) {
            continue;
        }
        if (type == 131) {
            repairColumn(p, col);
        } else if (type == 129 && row >= 0 && row < p->height) {
            repairPixel(p, row, col);
        }
    }
}

// The curve must have 0x10000 entries, because samples index it directly. Columns before
// firstColumn stay as they are.
void applyCurve(raw_context* p, const std::vector<uint16_t>& curve, int firstColumn)
{
    for (int row = 0; row < p->height; ++row) {
        for (int col = std::max(firstColumn, 0); col < p->width; ++col) {
            store_sample(p, row, col, curve[stored_sample(p, row, col)]);
        }
    }
}

std::vector<uint16_t> polynomialCurve(const double* c, bool cubic)
{
    std::vector<uint16_t> curve(0x10000);
    for (int i = 0; i < 0x10000; ++i) {
        // The cubic form is a correction added to i. The quadratic one gives the result itself
        // from c[1], c[3] and c[5], so its caller has to add the identity slope.
        const double v = cubic ? i + ((c[3] * i + c[2]) * i + c[1]) * i + c[0] : (c[5] * i + c[3]) * i + c[1];
        curve[i] = static_cast<uint16_t>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v));
    }
    return curve;
}

// One row of a block of the black curve: the first entry above `num`, and
// the multiplier interpolated between it and the one before.
double curveMultiplier(const float* y, const uint16_t* x, int count, double num, bool sorted)
{
    int j = 0;
    if (sorted) {
        j = static_cast<int>(std::upper_bound(x, x + count, num, [](double n, uint16_t v) { return n < v; }) - x);
    } else {
        while (j < count && !(num < x[j])) {
            ++j;
        }
    }
    const int k = j == count ? count - 1 : j;
    // The entry before k is at most num and entry k is above it, so the divisor is never zero.
    // Entries 100 and 200 with num 125 give 0.75, weighting the lower one. Outside the table the
    // end value holds.
    const double frac = (j == 0 || j == count) ? 0 : (x[k] - num) / (x[k] - x[k - 1]);
    return frac == 0 ? y[k] : y[k - 1] * frac + y[k] * (1 - frac);
}

void applyBlackCurve(raw_context* p, int32_t at)
{
    raw_seek(p, at, 0);
    unsigned h[9];
    for (unsigned& v : h) {
        // Fifteen bits per field keep the products below within 30 bits each.
        v = read_u32(p) & 0x7FFF;
    }
    const size_t first = static_cast<size_t>(h[1]) * h[3];
    const size_t second = static_cast<size_t>(h[2]) * h[4];
    // Tables the file cannot hold are damaged data.
    if (first == 0 || static_cast<int64_t>((first + second) * 6) > bytesLeft(p)) {
        report_corrupt_data(p);
        return;
    }
    std::vector<float> y(first + second);
    std::vector<uint16_t> x(first + second);
    // Steps over the reference value that phase_one_correct compared when it chose this entry.
    read_u16(p);
    // The multipliers of both tables precede all positions, so the second table is read through
    // even though only the first is used below.
    for (float& v : y) {
        v = static_cast<float>(read_typed_real(p, 11));
    }
    for (uint16_t& v : x) {
        v = read_u16(p);
    }
    const int blocks = static_cast<int>(h[3]);
    const int perBlock = static_cast<int>(h[1]);
    std::vector<bool> sorted(blocks);
    for (int i = 0; i < blocks; ++i) {
        sorted[i] = std::is_sorted(x.begin() + i * perBlock, x.begin() + (i + 1) * perBlock);
    }
    // Unsorted entries need a linear search per sample: refuse one that
    // would run past any sensible time.
    const bool quick = std::all_of(sorted.begin(), sorted.end(), [](bool s) { return s; });
    if (!quick && static_cast<uint64_t>(p->height) * p->width * 2 * (h[1] + 1) > (1ull << 30)) {
        report_corrupt_data(p);
        return;
    }
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            // Places the column among the blocks and blends two neighbours: with 4 blocks and a
            // raw width of 8000, column 3000 is at 1.5, half block 1 and half block 2.
            double cf = static_cast<double>(col) * h[3] / p->raw_width;
            const int ci = static_cast<int>(cf);
            cf -= ci;
            const double num = stored_sample(p, row, col) * 0.5;
            double mult[2];
            for (int i = 0; i < 2; ++i) {
                // The block after the last is the last again.
                const int block = std::min(ci + i, blocks - 1);
                mult[i] = curveMultiplier(&y[static_cast<size_t>(block) * perBlock],
                                          &x[static_cast<size_t>(block) * perBlock], perBlock, num, sorted[block]);
            }
            // The multiplier is scaled by the sensor row, so the amount added grows down the
            // picture. Curve and sum work at half scale, which the final doubling undoes.
            const double value = ((mult[0] * (1 - cf) + mult[1] * cf) * (row + p->top_margin) + num) * 2;
            store_sample(p, row, col, static_cast<unsigned>(limit_to(static_cast<int>(value), 0, 0xFFFF)));
        }
    }
}

}  // namespace

// Multiplies the picture by gains given on a coarse grid and interpolated in both directions. Even
// table rows hold the current gain, odd ones its change per picture row. The stream must stand at
// the eight header words.
void phase_one_flat_field(raw_context* p, int is_float, int planes)
{
    uint16_t h[8] = {};
    read_u16_block(p, h, 8);
    if (h[4] == 0 || h[5] == 0 || planes < 1 || planes > 4) {
        report_corrupt_data(p);
        return;
    }
    const int wide = h[2] / h[4];
    const int steps = h[3] / h[5];
    // Planes are used in pairs of gain and slope, so the file holds one value per pair and grid
    // point.
    const int64_t valueBytes = static_cast<int64_t>(steps) * wide * ((planes + 1) / 2) * (is_float ? 4 : 2);
    if (wide == 0 || valueBytes > bytesLeft(p)) {
        if (wide != 0) {
            report_corrupt_data(p);
        }
        return;
    }
    std::vector<float> table(static_cast<size_t>(planes + 1) * wide, 0.0f);
    auto at = [&table, wide](int c, int x) -> float& { return table[static_cast<size_t>(c) * wide + x]; };
    for (int y = 0; y < steps; ++y) {
        for (int x = 0; x < wide; ++x) {
            for (int c = 0; c < planes; c += 2) {
                // Fixed-point gains have 32768 as 1.0.
                const float value = is_float ? static_cast<float>(read_typed_real(p, 11)) : read_u16(p) / 32768.0f;
                if (y == 0) {
                    at(c, x) = value;
                } else {
                    // Going from 1.0 to 1.08 over 8 rows gives a slope of 0.01.
                    at(c + 1, x) = (value - at(c, x)) / h[5];
                }
            }
        }
        if (y == 0) {
            // The first grid line only sets the starting gains; a band needs the line below it as
            // well.
            continue;
        }
        const int rowEnd = h[1] - p->top_margin + y * h[5];
        for (int row = rowEnd - h[5]; row < rowEnd && row < p->height; ++row) {
            for (int x = 1; x < wide; ++x) {
                float mult[5] = {};
                for (int c = 0; c < planes; c += 2) {
                    mult[c] = at(c, x - 1);
                    mult[c + 1] = (at(c, x) - mult[c]) / h[4];
                }
                const int colEnd = h[0] - p->left_margin + x * h[4];
                for (int col = colEnd - h[4]; col < colEnd && col < p->width; ++col) {
                    const unsigned colour = planes > 2 ? cfa_colour_at(p, row, col) : 0;
                    // With more than two planes, odd colours are left alone, because odd slots of
                    // mult hold slopes. Positions left of or above the picture are not stored, but
                    // the gains still advance through them to stay in step.
                    if (!(colour & 1) && row >= 0 && col >= 0) {
                        const int value = static_cast<int>(stored_sample(p, row, col) * mult[colour]);
                        store_sample(p, row, col, static_cast<unsigned>(limit_to(value, 0, 0xFFFF)));
                    }
                    for (int c = 0; c < planes; c += 2) {
                        mult[c] += mult[c + 1];
                    }
                }
            }
            for (int x = 0; x < wide; ++x) {
                for (int c = 0; c < planes; c += 2) {
                    // Must follow the whole row, so that each of its columns uses the same
                    // starting gains.
                    at(c, x) += at(c + 1, x);
                }
            }
        }
    }
}

void phase_one_correct(raw_context* p)
{
    if (p->half_size_output || p->maker_data_size == 0) {
        return;
    }
    if (p->verbose) {
        fprintf(stderr, "Phase One correction...\n");
    }
    raw_seek(p, p->maker_data_start, 0);
    // The maker data names its own byte order, which the reads after this depend on.
    p->byte_order = static_cast<short>(read_u16(p));
    raw_skip(p, 6);
    raw_seek(p, static_cast<int32_t>(p->maker_data_start + read_u32(p)), 0);
    int64_t entries = read_u32(p);
    raw_skip(p, 4);
    // Each entry takes 12 bytes: a count the file cannot hold is damaged.
    if (entries > bytesLeft(p) / 12) {
        report_corrupt_data(p);
        entries = bytesLeft(p) / 12;
    }
    int32_t blackCurveAt = 0;
    int closest = INT_MAX;
    // Entries can all name the same few bytes: bound the passes over the
    // picture that a damaged directory can ask for.
    const uint64_t picture = static_cast<uint64_t>(p->height) * p->width;
    int64_t passesLeft = 64;
    while (entries-- > 0) {
        const unsigned tag = read_u32(p);
        const bool wholePicture = tag == 0x401 || tag == 0x410 || tag == 0x416 || tag == 0x40B || tag == 0x419 ||
                                  tag == 0x41A;
        if (wholePicture && picture > 0 && --passesLeft < 0) {
            report_corrupt_data(p);
            break;
        }
        const unsigned length = read_u32(p);
        const unsigned data = read_u32(p);
        // Each correction moves the stream, so the place in the directory is kept and restored
        // after the switch.
        const int32_t save = raw_tell(p);
        raw_seek(p, static_cast<int32_t>(p->maker_data_start + data), 0);
        switch (tag) {
        case 0x400:
            readDefects(p, length);
            break;
        case 0x401:
            phase_one_flat_field(p, 1, 2);
            break;
        case 0x410:
        case 0x416:
            phase_one_flat_field(p, 0, 2);
            break;
        case 0x40B:
            phase_one_flat_field(p, 0, 4);
            break;
        case 0x412: {
            raw_skip(p, 36);
            const int distance = abs(read_u16(p) - p->phase_one.reference_level);
            // The strict comparison keeps the first of equally close entries. The 38 bytes taken
            // back are the 36 skipped and the 2 just read, which returns to the entry's start.
            if (distance < closest) {
                closest = distance;
                blackCurveAt = raw_tell(p) - 38;
            }
            break;
        }
        case 0x419: {
            read_u32(p);
            double c[8];
            for (double& v : c) {
                v = read_typed_real(p, 11);
            }
            // Adjusts the slope for temperature and adds the identity: c[3] = 0.01, c[6] = 0.002
            // and 5 degrees above c[7] give 1.02.
            c[3] += (p->phase_one.sensor_temperature - c[7]) * c[6] + 1;
            applyCurve(p, polynomialCurve(c, false), p->phase_one.split_column);
            break;
        }
        case 0x41A: {
            double c[8] = {};
            for (int i = 0; i < 4; ++i) {
                c[i] = read_typed_real(p, 11);
            }
            applyCurve(p, polynomialCurve(c, true), 0);
            break;
        }
        default:
            break;
        }
        raw_seek(p, save, 0);
    }
    if (blackCurveAt) {
        applyBlackCurve(p, blackCurveAt);
    }
}

}  // namespace raw
