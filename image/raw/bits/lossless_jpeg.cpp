#include "image/raw/bits/lossless_jpeg.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/raw/bits/bit_reader.h"

namespace raw {

namespace {

constexpr uint64_t kSamplesPerByte = 128;
constexpr uint64_t kSampleSlack = 1u << 20;
// Room past a segment for the symbol reads of a code table that claims more
// symbols than the segment holds (16 counts of at most 255 symbols), and for
// the scan header's reads of however many components it names.
constexpr size_t kSymbolSlack = 0x1000;

// The samples a stream's frame declares.
uint64_t ljpeg_frame_samples(const ljpeg_header* jh)
{
    return static_cast<uint64_t>(jh->rows) * static_cast<uint64_t>(jh->columns) * jh->components;
}

}  // namespace

uint64_t most_samples_in(int64_t file_size)
{
    return static_cast<uint64_t>(file_size < 0 ? 0 : file_size) * kSamplesPerByte + kSampleSlack;
}

int64_t stream_size(raw_context* p)
{
    const int32_t here = raw_tell(p);
    raw_seek(p, 0, 2);
    const int32_t size = raw_tell(p);
    raw_seek(p, here, 0);
    return size;
}

int sorix_ljpeg_start(raw_context* p, ljpeg_header* jh, int header_only)
{
    if (!header_only) {
        clear_node_pool(p);
    }
    memset(jh, 0, sizeof *jh);
    if (p->next_free_node == nullptr) {
        p->next_free_node = p->decode_nodes;
    }
    for (const decoder_node*& table : jh->tables) {
        table = p->next_free_node;
    }
    jh->restart_interval = INT_MAX;
    uint8_t soi[2] = {0, 0};
    raw_read(p, soi, 2, 1);
    if (soi[1] != 0xD8) {
        return 0;
    }
    // Grown to the longest segment and its slack: a header of small segments,
    // parsed again for each tile that names its stream, clears no more room
    // than its segments fill. Past what a segment read, the room reads as
    // zeros: only the bytes the last segment read need clearing.
    std::vector<uint8_t> data(kSymbolSlack, 0);
    size_t lastRead = 0;
    int marker = 0;
    do {
        uint8_t head[4] = {0, 0, 0, 0};
        raw_read(p, head, 2, 2);
        marker = head[0] << 8 | head[1];
        const int length = (head[2] << 8 | head[3]) - 2;
        if (marker <= 0xFF00 || length < 0) {
            return 0;
        }
        memset(data.data(), 0, lastRead);
        lastRead = static_cast<size_t>(length);
        if (data.size() < lastRead + kSymbolSlack) {
            data.resize(lastRead + kSymbolSlack, 0);
        }
        // An empty segment reads nothing: asking the file for no bytes costs
        // as much as a seek, for each of however many such segments.
        if (lastRead != 0) {
            raw_read(p, data.data(), 1, lastRead);
        }
        const uint8_t* end = data.data() + length;
        switch (marker) {
        case 0xFFC3:
            jh->sraw_extra = ((data[7] >> 4) * (data[7] & 15) - 1) & 3;
            [[fallthrough]];
        case 0xFFC0:
            jh->bits = data[0];
            jh->rows = data[1] << 8 | data[2];
            jh->columns = data[3] << 8 | data[4];
            jh->components = data[5] + jh->sraw_extra;
            if (length == 9 && p->dng_version == 0) {
                raw_getc(p);
            }
            break;
        case 0xFFC4:
            if (header_only) {
                break;
            }
            for (const uint8_t* dp = data.data(); dp < end && *dp < 4;) {
                const int id = *dp++;
                jh->tables[id] = p->next_free_node;
                dp = build_huffman_tree(p, dp, data.data() + data.size());
            }
            break;
        case 0xFFDA: {
            const int n = data[0];
            if (1 + 2 * n + 2 < static_cast<int>(data.size())) {
                jh->predictor = data[1 + 2 * n];
                jh->bits -= data[3 + 2 * n] & 15;
            }
            break;
        }
        case 0xFFDD:
            jh->restart_interval = data[0] << 8 | data[1];
            break;
        default:
            break;
        }
    } while (marker != 0xFFDA);
    // A frame the row decoder cannot hold (more components than it has
    // tables, a precision outside 1..16) is not a stream it can read.
    if (jh->components < 1 || jh->components > 6 || jh->bits < 1 || jh->bits > 16 || jh->columns < 1) {
        return 0;
    }
    if (header_only) {
        return 1;
    }
    if (ljpeg_frame_samples(jh) > most_samples_in(stream_size(p))) {
        return 0;
    }
    if (jh->restart_interval == 0) {
        jh->restart_interval = INT_MAX;
    }
    if (jh->sraw_extra) {
        for (int c = 2; c < 6; ++c) {
            jh->tables[c] = jh->tables[1];
        }
        for (int c = 1; c <= jh->sraw_extra; ++c) {
            jh->tables[c] = jh->tables[0];
        }
    }
    jh->row_buffer = static_cast<uint16_t*>(raw_calloc(p, static_cast<size_t>(ljpeg_row_buffer_bytes(jh)), 1,
                                                       "sorix_ljpeg_start()"));
    p->ff_stuffing = 1;
    return 1;
}

uint64_t ljpeg_row_buffer_bytes(const ljpeg_header* jh)
{
    return static_cast<uint64_t>(jh->columns) * jh->components * 2 * sizeof(uint16_t);
}

void ljpeg_free(ljpeg_header* jh)
{
    free(jh->row_buffer);
    jh->row_buffer = nullptr;
}

int ljpeg_read_difference(raw_context* p, const decoder_node* root)
{
    const int len = huffman_decode(p, root);
    if (len == 16 && (p->dng_version == 0 || p->dng_version >= 0x1010000)) {
        return -32768;
    }
    if (len <= 0) {
        return 0;
    }
    if (len > 16) {
        // No difference is longer than 16 bits: the code table is damaged.
        report_corrupt_data(p);
        return 0;
    }
    int diff = static_cast<int>(read_bits(p, len));
    if ((diff & (1 << (len - 1))) == 0) {
        diff -= (1 << len) - 1;
    }
    return diff;
}

uint16_t* ljpeg_decode_row(raw_context* p, int row, ljpeg_header* jh)
{
    return ljpeg_decode_row_start(p, row, jh, jh->columns);
}

uint16_t* ljpeg_decode_row_start(raw_context* p, int row, ljpeg_header* jh, int columns)
{
    const int width = jh->columns * jh->components;
    if (columns > jh->columns) {
        columns = jh->columns;
    }
    if (static_cast<int64_t>(row) * jh->columns % jh->restart_interval == 0) {
        for (int& start : jh->row_start_predictor) {
            start = 1 << (jh->bits - 1);
        }
        if (row > 0) {
            int mark = 0;
            int c = 0;
            do {
                c = raw_getc(p);
                mark = ((mark << 8) + c) & 0xFFFF;
            } while (c != -1 && !raw_eof(p) && (mark >> 4) != 0xFFD);
        }
        read_bits(p, -1);
    }
    uint16_t* current = jh->row_buffer + (row & 1) * width;
    const uint16_t* previous = jh->row_buffer + ((row + 1) & 1) * width;
    int luma = 0;
    for (int col = 0; col < columns; ++col) {
        for (int c = 0; c < jh->components; ++c) {
            const int diff = ljpeg_read_difference(p, jh->tables[c]);
            const int index = col * jh->components + c;
            int pred = 0;
            if (jh->sraw_extra && c <= jh->sraw_extra && (col | c)) {
                pred = luma;
            } else if (col) {
                pred = current[index - jh->components];
            } else {
                pred = jh->row_start_predictor[c];
                jh->row_start_predictor[c] += diff;
            }
            if (row && col) {
                const int a = current[index - jh->components];
                const int b = previous[index];
                const int cc = previous[index - jh->components];
                switch (jh->predictor) {
                case 1:
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    pred = cc;
                    break;
                case 4:
                    pred = a + b - cc;
                    break;
                case 5:
                    pred = a + ((b - cc) >> 1);
                    break;
                case 6:
                    pred = b + ((a - cc) >> 1);
                    break;
                case 7:
                    pred = (a + b) >> 1;
                    break;
                default:
                    pred = 0;
                }
            }
            const uint16_t sample = static_cast<uint16_t>(pred + diff);
            current[index] = sample;
            if (sample >> jh->bits) {
                report_corrupt_data(p);
            }
            if (c <= jh->sraw_extra) {
                luma = sample;
            }
        }
    }
    return current;
}

}  // namespace raw
