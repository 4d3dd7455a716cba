/*
 * Smooths red and blue by replacing each one's difference from green with the median of that
 * difference over the 3x3 neighbourhood. Green and the outermost pixels stay as they are, while
 * channel 3 serves as scratch space and loses its content. Further passes work on the result of
 * the one before.
 */
#include <cstdio>
#include <utility>

#include "image/raw/process/finishing_steps.h"

namespace raw {

namespace {

// The sorting network leaves the median of nine values at index 4.
int medianOfNine(int values[9])
{
    // The smaller value goes to the first index of a pair, so {4, 2} puts it at index 4 and must
    // not be turned round.
    static const unsigned char kSwaps[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                                {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                                {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
    for (const auto& swap : kSwaps) {
        if (values[swap[0]] > values[swap[1]]) {
            std::swap(values[swap[0]], values[swap[1]]);
        }
    }
    return values[4];
}

}  // namespace

void median_filter_passes(raw_context* p)
{
    const int width = p->width;
    const int height = p->height;
    const size_t count = static_cast<size_t>(width) * height;
    for (int pass = 1; pass <= p->median_passes; ++pass) {
        if (p->verbose) {
            fprintf(stderr, "Median filter pass %d...\n", pass);
        }
        for (int c = 0; c < 3; c += 2) {
            // The copy keeps the unfiltered values, so pixels already done do not affect their
            // neighbours.
            for (size_t i = 0; i < count; ++i) {
                p->pixels[i][3] = p->pixels[i][c];
            }
            for (int row = 1; row < height - 1; ++row) {
                for (int col = 1; col < width - 1; ++col) {
                    raw_pixel* pix = p->pixels + static_cast<size_t>(row) * width + col;
                    int values[9];
                    int k = 0;
                    for (int y = -width; y <= width; y += width) {
                        for (int x = y - 1; x <= y + 1; ++x) {
                            values[k++] = pix[x][3] - pix[x][1];
                        }
                    }
                    // Green 200 and a median of -30 give 170; a median of -250 would give -50,
                    // stored as 0.
                    const int value = medianOfNine(values) + pix[0][1];
                    pix[0][c] = static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
                }
            }
        }
    }
}

}  // namespace raw
