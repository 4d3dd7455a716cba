#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"

namespace raw {

namespace {

struct ScopedFile {
    FILE* file;
    ~ScopedFile()
    {
        if (file) {
            fclose(file);
        }
    }
};

// Width, height and maximum of a "P5" header, after which the samples
// start; false on a malformed header.
bool readPgmHeader(FILE* file, unsigned numbers[3])
{
    if (fgetc(file) != 'P' || fgetc(file) != '5') {
        return false;
    }
    int complete = 0;
    bool inNumber = false;
    bool inComment = false;
    numbers[0] = numbers[1] = numbers[2] = 0;
    while (complete < 3) {
        const int ch = fgetc(file);
        if (ch == EOF) {
            return false;
        }
        if (ch == '#') {
            inComment = true;
        }
        if (ch == '\n') {
            inComment = false;
        }
        if (inComment) {
            continue;
        }
        const bool digit = ch >= '0' && ch <= '9';
        if (!inNumber) {
            if (!digit) {
                continue;
            }
            inNumber = true;
        }
        if (digit) {
            // Any number past 16 bits is wrong for this file; keep it so.
            if (numbers[complete] < 0x100000) {
                numbers[complete] = numbers[complete] * 10 + static_cast<unsigned>(ch - '0');
            }
        } else if (isspace(ch)) {
            inNumber = false;
            ++complete;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void subtract(raw_context* p, const char* file_name)
{
    ScopedFile pgm{fopen(file_name, "rb")};
    if (!pgm.file) {
        perror(file_name);
        return;
    }
    unsigned numbers[3];
    if (!readPgmHeader(pgm.file, numbers)) {
        fprintf(stderr, "%s is not a valid PGM file!\n", file_name);
        return;
    }
    if (numbers[0] != p->width || numbers[1] != p->height || numbers[2] != 65535) {
        fprintf(stderr, "%s has the wrong dimensions!\n", file_name);
        return;
    }
    // The whole frame is read before the picture is touched, so a short
    // file leaves the picture as it was.
    const size_t count = static_cast<size_t>(p->width) * p->height;
    uint8_t* frame = static_cast<uint8_t*>(raw_calloc(p, count ? count : 1, 2, "subtract()"));
    if (fread(frame, 2, count, pgm.file) != count) {
        free(frame);
        fprintf(stderr, "%s is not a valid PGM file!\n", file_name);
        return;
    }
    const uint8_t* sample = frame;
    for (int row = 0; row < p->height; ++row) {
        for (int col = 0; col < p->width; ++col, sample += 2) {
            const int dark = sample[0] << 8 | sample[1];
            uint16_t& value = pixel_entry(p, row, col)[cfa_colour(p, row, col)];
            value = static_cast<uint16_t>(value > dark ? value - dark : 0);
        }
    }
    free(frame);
    p->black_level = 0;
}

}  // namespace raw
