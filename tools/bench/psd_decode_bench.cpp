// PSD decoding speed, one round per line read from standard input, so that
// the script beside this program can interleave its rounds with
// ImageMagick's: a large layered Photoshop document decoded through PixImage
// (format dispatch, the whole reader with its layer records, the merged
// picture into a DIB) and through stb_image (the merged picture only), in
// turns, then once more by stages. Each round answers one line:
//   ours-ms ours-cpu-ms stb-ms stb-cpu-ms, then the wall ms and then the CPU
//   ms of each stage: sections channels merge output
// (wall and thread CPU time; the stages: the header, resources and layer
// records, the merged data's channel decode, the merged picture made from
// the planes, and the output bitmap written). A line
// "size WIDTH HEIGHT BYTES READ-MS READ-CPU-MS" comes first, with the time
// of reading the file from disk into memory, once.
//
// Usage: psd_decode_bench.exe FILE.psd
#include <windows.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <cstdio>
#include <string>

#include "image/core/pix_image.h"
#include "image/psd/psd_channel_data.h"
#include "image/psd/psd_file_reader.h"
#include "image/psd/psd_merged_picture.h"
#include "image/stream/pix_mem_file.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

constexpr uint32_t kPsd = 20;

struct Timing {
    double wallMs = -1;
    double cpuMs = 0;
};

Timing timeOurs(const std::string& file)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    PixImage image(0);
    Timing timing;
    const double cpu = benchThreadCpuMs();
    const double start = benchNowMs();
    if (!image.Decode(&stream, kPsd)) {
        std::printf("PixImage decode failed: %s\n", image.LastError());
        return timing;
    }
    timing.wallMs = benchNowMs() - start;
    timing.cpuMs = benchThreadCpuMs() - cpu;
    return timing;
}

Timing timeStb(const std::string& file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    Timing timing;
    const double cpu = benchThreadCpuMs();
    const double start = benchNowMs();
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                            static_cast<int>(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        std::printf("stb_image decode failed: %s\n", stbi_failure_reason());
        return timing;
    }
    timing.wallMs = benchNowMs() - start;
    timing.cpuMs = benchThreadCpuMs() - cpu;
    stbi_image_free(pixels);
    return timing;
}

struct Stages {
    Timing sections, channels, merge, output;
};

// Our decode again, stage by stage, through the reader's own steps in the
// order its main loop takes them; false when a step fails.
bool timeStages(const std::string& file, Stages& stages)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    Timing mark{benchNowMs(), benchThreadCpuMs()};
    const auto lap = [&mark](Timing& into) {
        const Timing now{benchNowMs(), benchThreadCpuMs()};
        into = Timing{now.wallMs - mark.wallMs, now.cpuMs - mark.cpuMs};
        mark = now;
    };
    PsdFileReader reader(&stream);
    if (!reader.Valid()) {
        return false;
    }
    reader.ForMergedPictureOnly();
    for (psd_status (*section)(psd_reader*) : {psd_read_file_header, psd_read_colour_mode_data,
                                               psd_read_image_resources, psd_read_layer_and_mask}) {
        if (section(reader.get()) != psd_status_done) {
            return false;
        }
    }
    lap(stages.sections);
    if (psd_read_merged_data(reader.get()) != psd_status_done) {
        return false;
    }
    lap(stages.channels);
    if (psd_finish_image_data(reader.get()) != psd_status_done) {
        return false;
    }
    lap(stages.merge);
    PixImage image(0);
    if (image.Create(reader->width, reader->height, 24, kPsd) == nullptr) {
        return false;
    }
    psd_write_merged_picture(*reader.get(), image, false);
    lap(stages.output);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::printf("usage: psd_decode_bench FILE.psd, then one line on standard input per round\n");
        return 2;
    }
    const Timing start{benchNowMs(), benchThreadCpuMs()};
    const std::string file = benchReadFile(argv[1]);
    const Timing read{benchNowMs() - start.wallMs, benchThreadCpuMs() - start.cpuMs};
    if (file.empty()) {
        std::printf("cannot read %ls\n", argv[1]);
        return 1;
    }
    {
        PixMemFile stream;
        benchFillStream(stream, file);
        PixImage header(0);
        if (!header.Decode(&stream, kPsd)) {
            std::printf("PixImage decode failed: %s\n", header.LastError());
            return 1;
        }
        std::printf("size %d %d %zu %.3f %.3f\n", header.Width(), header.Height(), file.size(), read.wallMs,
                    read.cpuMs);
        std::fflush(stdout);
    }
    char line[64];
    for (int round = 0; std::fgets(line, sizeof line, stdin) != nullptr; ++round) {
        // Taking turns at going first, so neither always meets the memory the
        // other has just freed.
        Timing ours;
        Timing stb;
        if (round % 2 == 0) {
            ours = timeOurs(file);
            stb = timeStb(file);
        } else {
            stb = timeStb(file);
            ours = timeOurs(file);
        }
        Stages stages;
        if (ours.wallMs < 0 || stb.wallMs < 0 || !timeStages(file, stages)) {
            std::printf("failed\n");
            return 1;
        }
        std::printf("%.3f %.3f %.3f %.3f", ours.wallMs, ours.cpuMs, stb.wallMs, stb.cpuMs);
        const Timing* each[] = {&stages.sections, &stages.channels, &stages.merge, &stages.output};
        for (const Timing* stage : each) {
            std::printf(" %.3f", stage->wallMs);
        }
        for (const Timing* stage : each) {
            std::printf(" %.3f", stage->cpuMs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
