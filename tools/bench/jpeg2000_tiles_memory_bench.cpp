// Peak memory and time of decoding one JPEG 2000 code stream through
// PixImage, the measure behind the decode limits (jas_tile_bound.cpp and
// jas_decode_allowance.cpp): the process's peak working set once the decode
// is over (Wine's private byte counts leave out most of the heap).
// One file a process, since the peak only grows. `make` writes a flat
// lossless code stream of the given shape with OpenJPEG's encoder (the
// tests' writer) in a process of its own, so that the encoder's memory never
// counts in a decode's peak.
//
// The decode line also gives the time the decode took, the limits included,
// the time the tile bound's reading of the SIZ segment alone takes, and, from
// a first read of the file through the JPEG 2000 reader, the most bytes
// OpenJPEG held at once, what the picture and its largest tile's structures
// are priced at against the ceiling, and the steps of tier-2 work it was
// weighed at, beside what the picture allows of each. FILE is a code stream
// or a JP2 file.
//
// Usage: jpeg2000_tiles_memory_bench.exe decode FILE
//        jpeg2000_tiles_memory_bench.exe make FILE width height tileSide components [subsampling]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_openjpeg_costs.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_tile_bound.h"
#include "image/stream/pix_mem_file.h"
#include "support/j2k_writer.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

constexpr double kBytesPerMib = 1048576.0;
// The weighing of a real file takes microseconds: its time is the mean of many.
constexpr int kWeighRuns = 100;

int makeFlatCodeStream(const wchar_t* path, int32_t width, int32_t height, uint32_t tileSide, size_t components,
                       uint32_t subsampling)
{
    image_test::J2kComponent flat;
    flat.subsampling = subsampling;
    const auto samplesAlong = [subsampling](int32_t side) {
        return (static_cast<size_t>(side) + subsampling - 1) / subsampling;
    };
    flat.samples.assign(samplesAlong(width) * samplesAlong(height), 0x40);
    const std::string stream =
        image_test::losslessCodeStream(width, height, 8, false, std::vector<image_test::J2kComponent>(components, flat),
                                       tileSide);
    if (stream.empty() || !benchWriteFile(path, stream)) {
        std::printf("could not write %ls\n", path);
        return 1;
    }
    std::printf("wrote %ls: %zu bytes\n", path, stream.size());
    return 0;
}

int decodeAndReportPeak(const wchar_t* path)
{
    std::string bytes = benchReadFile(path);
    if (bytes.empty()) {
        std::printf("could not read %ls\n", path);
        return 1;
    }
    PixMemFile stream;
    benchFillStream(stream, bytes);
    const size_t fileBytes = bytes.size();
    const JasFormat format = bytes.compare(0, 4, "\xFF\x4F\xFF\x51", 4) == 0 ? JasFormat::CodeStream : JasFormat::Jp2;
    bytes = std::string();
    const double weighStart = benchNowMs();
    bool admitted = true;
    for (int run = 0; run < kWeighRuns; ++run) {
        admitted = jasWeighCodeStream(stream, format) == JasStreamVerdict::Fits;
    }
    const double weighMs = (benchNowMs() - weighStart) / kWeighRuns;
    JasOpenJpegCosts costs;
    std::string readerError;
    {
        JasRaster raster;
        jasReadOpenJpegCounted(stream, format, false, raster, readerError, costs);
        stream.SeekTo(0, PixFile::kFromStart);
    }
    PixImage image;
    const double decodeStart = benchNowMs();
    const bool decoded = image.Decode(&stream, static_cast<uint32_t>(format));
    const double decodeMs = benchNowMs() - decodeStart;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    std::printf("file=%ls bytes=%zu admitted=%d decoded=%d size=%dx%d error=\"%s\" reader_error=\"%s\" "
                "peak_ws_mib=%.1f decode_s=%.3f weigh_ms=%.3f openjpeg_peak_mib=%.1f needed_mib=%.1f allowed_mib=%.1f "
                "work=%llu allowed_work=%llu\n",
                path, fileBytes, admitted ? 1 : 0, decoded ? 1 : 0, image.Width(), image.Height(),
                decoded ? "" : image.LastError(), readerError.c_str(), memory.PeakWorkingSetSize / kBytesPerMib,
                decodeMs / 1000, weighMs, costs.peakBytes / kBytesPerMib, costs.neededBytes / kBytesPerMib,
                costs.mostBytes / kBytesPerMib,
                static_cast<unsigned long long>(costs.work), static_cast<unsigned long long>(costs.mostWork));
    return decoded ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 2 ? argv[1] : L"";
    if (mode == L"decode" && argc == 3) {
        return decodeAndReportPeak(argv[2]);
    }
    if (mode == L"make" && (argc == 7 || argc == 8)) {
        const int subsampling = argc == 8 ? _wtoi(argv[7]) : 1;
        if (subsampling < 1 || subsampling > 255) {
            std::printf("subsampling runs from 1 to 255\n");
            return 1;
        }
        return makeFlatCodeStream(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), static_cast<uint32_t>(_wtoi(argv[5])),
                                  static_cast<size_t>(_wtoi(argv[6])), static_cast<uint32_t>(subsampling));
    }
    std::printf("usage: jpeg2000_tiles_memory_bench.exe decode FILE\n"
                "       jpeg2000_tiles_memory_bench.exe make FILE width height tileSide components [subsampling]\n");
    return 1;
}
