// PSD decoding speed: one large layered Photoshop document decoded through
// PixImage (format dispatch, the whole reader with its layers, the merged
// picture into a DIB) and through stb_image (the merged picture only),
// alternately, in one run. Prints the best and median time of each and their
// ratio, and a line the script beside this program reads to compare with
// ImageMagick's reading of the same file.
//
// Usage: psd_decode_bench.exe FILE.psd [rounds]
#include <windows.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

constexpr uint32_t kPsd = 20;

double timeOurs(const std::string& file, int32_t& width, int32_t& height)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    PixImage image(0);
    const double start = benchNowMs();
    if (!image.Decode(&stream, kPsd)) {
        std::printf("PixImage decode failed: %s\n", image.LastError());
        return -1;
    }
    const double elapsed = benchNowMs() - start;
    width = image.Width();
    height = image.Height();
    return elapsed;
}

double timeStb(const std::string& file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    const double start = benchNowMs();
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                            static_cast<int>(file.size()), &width, &height, &channels, 4);
    const double elapsed = benchNowMs() - start;
    if (pixels == nullptr) {
        std::printf("stb_image decode failed: %s\n", stbi_failure_reason());
        return -1;
    }
    stbi_image_free(pixels);
    return elapsed;
}

void bestAndMedian(std::vector<double> values, double& best, double& median)
{
    std::sort(values.begin(), values.end());
    best = values.front();
    median = values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: psd_decode_bench FILE.psd [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty()) {
        std::printf("cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<double> ours;
    std::vector<double> stb;
    std::vector<double> paired;
    int32_t width = 0;
    int32_t height = 0;
    for (int round = 0; round < rounds; ++round) {
        // Taking turns at going first, so neither always meets the memory the
        // other has just freed.
        double mine = 0;
        double theirs = 0;
        if (round % 2 == 0) {
            mine = timeOurs(file, width, height);
            theirs = timeStb(file);
        } else {
            theirs = timeStb(file);
            mine = timeOurs(file, width, height);
        }
        if (mine < 0 || theirs < 0) {
            return 1;
        }
        ours.push_back(mine);
        stb.push_back(theirs);
        paired.push_back(mine / theirs);
    }
    double oursBest = 0, oursMedian = 0, stbBest = 0, stbMedian = 0, pairedBest = 0, pairedMedian = 0;
    bestAndMedian(ours, oursBest, oursMedian);
    bestAndMedian(stb, stbBest, stbMedian);
    bestAndMedian(paired, pairedBest, pairedMedian);
    std::printf("document: %dx%d, %zu bytes, %d rounds\n", width, height, file.size(), rounds);
    std::printf("  PixImage::Decode (PSD, all layers read): best %.1f ms, median %.1f ms\n", oursBest, oursMedian);
    std::printf("  stb_image (merged picture only):         best %.1f ms, median %.1f ms\n", stbBest, stbMedian);
    std::printf("  ratio PixImage / stb_image: of the bests %.3f, of the medians %.3f, median of the rounds %.3f\n",
                oursBest / stbBest, oursMedian / stbMedian, pairedMedian);
    std::printf("ours-median-ms %.3f\n", oursMedian);
    return 0;
}
