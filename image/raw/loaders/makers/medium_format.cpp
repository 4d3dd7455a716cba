/*
 * Loads four layouts: a Huffman stream that codes samples in pairs, tiled 16-bit planes, four
 * displaced shots merged into full-colour pixels, and interleaved RGB. The loaders do not call
 * each other; each leaves its result in the context's image. Planes and shots are found through
 * 32-bit offsets that start at raw_data_start, and their two loaders change the context's flags
 * when they end with full colour instead of a mosaic.
 */
#include <cstdlib>
#include <vector>

#include "image/raw/bits/byte_readers.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/loaders/makers/maker_limits.h"
#include "image/raw/loaders/makers/phase_one.h"
#include "image/raw/loaders/plain_loaders.h"
#include "image/raw/loaders/raw_store.h"

namespace raw {

namespace {

int phaseOneHuffman(raw_context* p, const decoder_node* root)
{
    const decoder_node* node = root;
    while (node->child[0] != nullptr) {
        node = node->child[phase_one_read_bits(p, 1)];
        if (node == nullptr) {
            return 0;
        }
    }
    return node->leaf;
}

}  // namespace

void hasselblad_huffman_load_raw(raw_context* p)
{
    ljpeg_header jh;
    if (!sorix_ljpeg_start(p, &jh, 0)) {
        return;
    }
    ljpeg_free(&jh);
    p->byte_order = kLittleEndian;
    phase_one_read_bits(p, -1);
    if (more_samples_than_stream(p, (static_cast<uint64_t>(p->top_margin) + p->height) * p->raw_width)) {
        return;
    }
    // Rows in the top margin are decoded but not stored, as the stream can be followed only from
    // its start.
    for (int row = -p->top_margin; row < p->height; ++row) {
        int predictor[2] = {0x8000, 0x8000};
        for (int col = -p->left_margin; col < p->raw_width - p->left_margin; col += 2) {
            // Both code lengths come before both differences in the stream, so they need a loop of
            // their own.
            int length[2];
            for (int& len : length) {
                len = phaseOneHuffman(p, jh.tables[0]);
                if (len > 16) {
                    // No difference is longer than 16 bits: the table lies.
                    report_corrupt_data(p);
                    len = 16;
                }
            }
            for (int c = 0; c < 2; ++c) {
                int diff = 0;
                if (length[c] > 0) {
                    diff = static_cast<int>(phase_one_read_bits(p, length[c]));
                    // A clear top bit means negative: the 3 bits 010 give 2 - 7 = -5.
                    if ((diff & (1 << (length[c] - 1))) == 0) {
                        diff -= (1 << length[c]) - 1;
                    }
                    // Sixteen one bits would be 65535; they count as -32768 instead.
                    if (diff == 65535) {
                        diff = -32768;
                    }
                }
                predictor[c] += diff;
                if (row >= 0) {
                    store_sample(p, row, col + c, static_cast<uint16_t>(predictor[c]));
                }
            }
        }
    }
    p->white_level = 0xFFFF;
}

void leaf_hdr_load_raw(raw_context* p)
{
    std::vector<uint16_t> line(static_cast<size_t>(p->raw_width > p->width ? p->raw_width : p->width) + 1, 0);
    const unsigned tileHeight = p->tile_height ? p->tile_height : (p->raw_height ? p->raw_height : 1);
    // A pixel has four channels: more planes have nowhere to go.
    const unsigned planes = p->samples_per_pixel < 4 ? p->samples_per_pixel : 4;
    int tile = 0;
    for (unsigned c = 0; c < planes; ++c) {
        for (unsigned r = 0; r < p->raw_height; ++r) {
            if (r % tileHeight == 0) {
                // The tile count runs on over the planes, also those skipped below: with 100 rows
                // in tiles of 40, plane 1 starts at offset entry 3.
                raw_seek(p, p->raw_data_start + 4 * tile++, 0);
                // Passing the left margin once per tile is enough: each read takes raw_width
                // samples and so ends at the next row's first visible column.
                raw_seek(p, static_cast<int32_t>(read_u32(p) + 2u * p->left_margin), 0);
            }
            if (p->cfa_pattern && static_cast<int>(c) != p->shot_index) {
                continue;
            }
            read_u16_block(p, line.data(), p->raw_width);
            const int row = static_cast<int>(r) - p->top_margin;
            if (row < 0 || row >= p->height) {
                continue;
            }
            for (int col = 0; col < p->width; ++col) {
                if (p->cfa_pattern) {
                    store_sample(p, row, col, line[col]);
                } else {
                    pixel_entry(p, row, col)[c] = line[col];
                }
            }
        }
    }
    if (!p->cfa_pattern) {
        p->white_level = 0xFFFF;
        p->keep_raw_color = 1;
    }
}

void sinar_4shot_load_raw(raw_context* p)
{
    if (p->shot_index || p->half_size_output) {
        // Shots count from 1 here; a half-size picture with no shot chosen makes do with the
        // first.
        const int shot = p->shot_index ? limit_to(p->shot_index - 1, 0, 3) : 0;
        raw_seek(p, p->raw_data_start + 4 * shot, 0);
        raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
        unpacked_load_raw(p);
        return;
    }
    free(p->pixels);
    // Cleared before the allocation, so that a failure there leaves no pointer to freed memory.
    p->pixels = nullptr;
    p->image_height = p->height;
    p->image_width = p->width;
    p->pixels = static_cast<raw_pixel*>(
        raw_calloc(p, static_cast<size_t>(p->height) * p->width, sizeof(raw_pixel), "sinar_4shot_load_raw()"));
    std::vector<uint16_t> line(static_cast<size_t>(p->raw_width) + 1, 0);
    for (int shot = 0; shot < 4; ++shot) {
        raw_seek(p, p->raw_data_start + 4 * shot, 0);
        raw_seek(p, static_cast<int32_t>(read_u32(p)), 0);
        for (int row = 0; row < p->raw_height; ++row) {
            read_u16_block(p, line.data(), p->raw_width);
            // Shots 2 and 3 are displaced by a row, 1 and 3 by a column: without margins, pixel
            // (10, 20) gathers raw (10, 20), (10, 21), (11, 20) and (11, 21), each into the
            // channel of its own filter colour.
            const int r = row - p->top_margin - ((shot >> 1) & 1);
            if (r < 0 || r >= p->height) {
                continue;
            }
            for (int col = 0; col < p->raw_width; ++col) {
                const int c = col - p->left_margin - (shot & 1);
                if (c >= 0 && c < p->width) {
                    p->pixels[static_cast<size_t>(r) * p->width + c][cfa_colour(p, row, col)] = line[col];
                }
            }
        }
    }
    // Pixels now hold their own channels at full size, so neither the mosaic nor the shrunk layout
    // applies.
    p->shrink = 0;
    p->cfa_pattern = 0;
}

void imacon_rgb_load_raw(raw_context* p)
{
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col) {
            // The stream has three values to a pixel of four channels; the fourth is left as it
            // was.
            uint16_t rgb[3] = {0, 0, 0};
            read_u16_block(p, rgb, 3);
            raw_pixel& pixel = pixel_entry(p, row, col);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = rgb[c];
            }
        }
    }
}

}  // namespace raw
