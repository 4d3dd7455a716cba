/*
 * Decodes small pictures in a bordered byte buffer and writes them out as 10-bit samples. Green is
 * decoded first for the whole picture, then the two other colours one after the other, as the
 * stream holds them. Only then are those colours combined with their green neighbours, because
 * their predictions need the values as coded. The borders are filled along the way so that edge
 * samples have something to predict from.
 */
#include <cstdlib>
#include <vector>

#include "image/raw/bits/bit_reader.h"
#include "image/raw/loaders/makers/kodak.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

// A 4-bit code picks one of these steps.
constexpr int kGreenSteps[16] = {-89, -60, -44, -32, -22, -15, -8, -2, 2, 8, 15, 22, 32, 44, 60, 89};
// Rows are chosen by sharpness, columns by a 2-bit code; busier surroundings get wider steps.
constexpr int kColourSteps[6][4] = {{-3, -1, 1, 3},     {-5, -1, 1, 5},   {-8, -2, 2, 8},
                                    {-13, -3, 3, 13}, {-19, -4, 4, 19}, {-28, -6, 6, 28}};
// Work bytes to 10-bit output: rising steps from 1 to about 12.
constexpr uint16_t kOutput[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33,
    35, 36, 37, 38, 39, 40, 42, 43, 44, 45, 47, 48, 49, 50, 52, 53,
    54, 56, 57, 58, 60, 61, 62, 64, 65, 67, 68, 69, 71, 72, 74, 75,
    77, 78, 79, 81, 82, 84, 85, 87, 88, 90, 92, 93, 95, 96, 98, 99,
    101, 103, 104, 106, 107, 109, 111, 112, 114, 116, 117, 119, 121, 122, 124, 126,
    128, 129, 131, 133, 135, 136, 138, 140, 142, 144, 146, 147, 149, 151, 153, 155,
    157, 159, 160, 162, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182, 184, 186,
    188, 190, 192, 194, 196, 199, 201, 203, 206, 208, 210, 213, 215, 218, 221, 223,
    226, 229, 232, 235, 238, 240, 243, 247, 250, 253, 256, 259, 263, 266, 269, 273,
    276, 280, 283, 287, 291, 295, 298, 302, 306, 310, 314, 318, 322, 326, 330, 334,
    339, 343, 347, 352, 356, 361, 365, 370, 374, 379, 384, 389, 394, 398, 403, 408,
    413, 418, 423, 429, 434, 439, 444, 450, 455, 461, 466, 472, 477, 483, 488, 494,
    500, 510, 520, 530, 540, 551, 561, 571, 581, 592, 602, 613, 623, 634, 645, 655,
    666, 677, 688, 698, 709, 720, 731, 742, 754, 765, 776, 787, 799, 810, 821, 833,
    844, 856, 868, 879, 891, 903, 914, 926, 938, 950, 962, 974, 986, 999, 1011, 1023,
};

constexpr int kWorkRows = 484;
constexpr int kWorkColumns = 644;

// The work area: image (row, col) lives at (row + 2, col + 2). Writes just
// past the end of a line land at the start of the next, as in one block.
class WorkArea {
public:
    // Mid-grey is what the first predictions see before any sample is decoded.
    WorkArea() : bytes_(kWorkRows * kWorkColumns + kWorkColumns, 0x80) {}
    uint8_t& at(int row, int col) { return bytes_[static_cast<size_t>(row * kWorkColumns + col)]; }

private:
    std::vector<uint8_t> bytes_;
};

int sharpness(WorkArea& w, int row, int col)
{
    // Near the top and left edges the neighbours are border fill, so a fixed middle class is used.
    if (row < 4 || col < 4) {
        return 2;
    }
    const int up = w.at(row - 2, col);
    const int left = w.at(row, col - 2);
    const int corner = w.at(row - 2, col - 2);
    // Up 100, left 110 and corner 104 differ by 10 + 4 + 6 = 20, which is class 3.
    const int v = abs(up - left) + abs(up - corner) + abs(left - corner);
    return v < 4 ? 0 : v < 8 ? 1 : v < 16 ? 2 : v < 32 ? 3 : v < 48 ? 4 : 5;
}

}  // namespace

void quicktake_load_raw(raw_context* p)
{
    // The work area holds 480 x 640 pictures with their borders.
    if (p->height + 4 > kWorkRows || p->width + 4 > kWorkColumns) {
        report_corrupt_data(p);
        return;
    }
    WorkArea w;
    read_bits(p, -1);
    const int rowEnd = p->height + 2;
    const int colEnd = p->width + 2;
    for (int row = 2; row < rowEnd; ++row) {
        int col = 2 + (row & 1);
        int val = 0;
        for (; col < colEnd; col += 2) {
            // The upper right neighbour counts double. With all three at 128, code 8 adds 2 and
            // gives 130.
            val = ((w.at(row - 1, col - 1) + 2 * w.at(row - 1, col + 1) + w.at(row, col - 2)) >> 2) +
                  kGreenSteps[read_bits(p, 4)];
            val = limit_to(val, 0, 255);
            w.at(row, col) = static_cast<uint8_t>(val);
            if (col < 4) {
                // Sets up the left border, including the left neighbour that the next row starts
                // from.
                w.at(row, col - 2) = w.at(row + 1, (row & 1) ^ 1) = static_cast<uint8_t>(val);
            }
            if (row == 2) {
                // The first row has nothing above it, so its latest value is copied there; the
                // next sample is then predicted as exactly that value.
                w.at(row - 1, col + 1) = w.at(row - 1, col + 3) = static_cast<uint8_t>(val);
            }
        }
        // Extends the row past its right edge for the next row's upper right neighbour and for the
        // blend with green further down.
        w.at(row, col) = static_cast<uint8_t>(val);
    }
    for (int rb = 0; rb < 2; ++rb) {
        for (int row = 2 + rb; row < rowEnd; row += 2) {
            for (int col = 3 - (row & 1); col < colEnd; col += 2) {
                int val = ((w.at(row - 2, col) + w.at(row, col - 2)) >> 1) +
                          kColourSteps[sharpness(w, row, col)][read_bits(p, 2)];
                val = limit_to(val, 0, 255);
                w.at(row, col) = static_cast<uint8_t>(val);
                if (row < 4) {
                    // Gives the next sample of the first row an upper neighbour.
                    w.at(row - 2, col + 2) = static_cast<uint8_t>(val);
                }
                if (col < 4) {
                    // Gives the next row of this colour a left neighbour.
                    w.at(row + 2, col - 2) = static_cast<uint8_t>(val);
                }
            }
        }
    }
    for (int row = 2; row < rowEnd; ++row) {
        for (int col = 3 - (row & 1); col < colEnd; col += 2) {
            // The result is twice the coded value plus the mean of the greens, less 256: all at
            // 128 stays 128, while a coded 100 between greens of 128 becomes 72.
            const int val = ((w.at(row, col - 1) + (w.at(row, col) << 2) + w.at(row, col + 1)) >> 1) - 0x100;
            w.at(row, col) = static_cast<uint8_t>(limit_to(val, 0, 255));
        }
    }
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            store_sample(p, row, col, kOutput[w.at(row + 2, col + 2)]);
        }
    }
    // Matches 1023, the last entry of kOutput.
    p->white_level = 0x3FF;
}

}  // namespace raw
