#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/raw/loaders/raw_store.h"
#include "image/raw/process/mosaic_corrections.h"

namespace raw {

namespace {

// "/.badpixels" in the current folder or the nearest folder above it. The
// folder is walked without its drive letter; the drive is put back in front
// of each name tried, which names the same file on the current drive.
FILE* searchBadPixelList()
{
    size_t size = 32;
    char* folder = nullptr;
    for (;;) {
        char* grown = static_cast<char*>(realloc(folder, size));
        if (!grown) {
            free(folder);
            return nullptr;
        }
        folder = grown;
        if (_getcwd(folder, static_cast<int>(size))) {
            break;
        }
        if (errno != ERANGE) {
            free(folder);
            return nullptr;
        }
        size *= 2;
    }
    for (char* at = folder; *at; ++at) {
        if (*at == '\\') {
            *at = '/';
        }
    }
    const size_t drive = folder[0] && folder[1] == ':' ? 2 : 0;
    FILE* file = nullptr;
    size_t length = strlen(folder);
    char* candidate = folder[drive] == '/' ? static_cast<char*>(malloc(length + sizeof "/.badpixels")) : nullptr;
    if (candidate) {
        if (folder[length - 1] == '/') {
            --length;
        }
        // The full path first, then each prefix ending before a "/".
        for (;;) {
            memcpy(candidate, folder, length);
            strcpy(candidate + length, "/.badpixels");
            file = fopen(candidate, "r");
            if (file || length <= drive) {
                break;
            }
            while (length > drive && folder[--length] != '/') {
            }
        }
        free(candidate);
    }
    free(folder);
    return file;
}

// The mean of the samples of the dead pixel's colour within `radius`;
// false when there are none.
bool neighbourMean(raw_context* p, int row, int col, int radius, unsigned* mean)
{
    const unsigned colour = cfa_colour_at(p, row, col);
    unsigned sum = 0;
    unsigned count = 0;
    for (int r = row - radius; r <= row + radius; ++r) {
        for (int c = col - radius; c <= col + radius; ++c) {
            if ((r != row || c != col) && inside_image(p, r, c) && cfa_colour_at(p, r, c) == colour) {
                sum += stored_sample(p, r, c);
                ++count;
            }
        }
    }
    if (!count) {
        return false;
    }
    *mean = sum / count;
    return true;
}

}  // namespace

void fix_bad_pixels(raw_context* p, const char* file_name)
{
    if (!p->cfa_pattern) {
        return;
    }
    FILE* file = file_name ? fopen(file_name, "r") : searchBadPixelList();
    if (!file) {
        return;
    }
    bool fixedAny = false;
    char line[128];
    while (fgets(line, sizeof line, file)) {
        if (char* comment = strchr(line, '#')) {
            *comment = 0;
        }
        int col = 0;
        int row = 0;
        int since = 0;
        if (sscanf(line, "%d %d %d", &col, &row, &since) != 3) {
            continue;
        }
        if (static_cast<unsigned>(col) >= p->width || static_cast<unsigned>(row) >= p->height ||
            since > p->capture_time) {
            continue;
        }
        unsigned mean = 0;
        // A pixel with no same-colour neighbour within two keeps its value.
        if (!neighbourMean(p, row, col, 1, &mean) && !neighbourMean(p, row, col, 2, &mean)) {
            continue;
        }
        store_sample(p, row, col, mean);
        if (p->verbose) {
            if (!fixedAny) {
                fputs("Fixed dead pixels at:", stderr);
            }
            fprintf(stderr, " %d,%d", col, row);
        }
        fixedAny = true;
    }
    if (fixedAny && p->verbose) {
        fputc('\n', stderr);
    }
    fclose(file);
}

}  // namespace raw
