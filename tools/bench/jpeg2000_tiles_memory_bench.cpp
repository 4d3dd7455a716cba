// Peak memory of decoding one JPEG 2000 code stream through PixImage, the
// measure behind the tile bound (image/jpeg2000/jas_tile_bound.cpp): the
// process's peak working set once the decode is over (Wine's private byte
// counts leave out most of the heap).
// One file a process, since the peak only grows. `make` writes a flat
// lossless code stream of the given shape with OpenJPEG's encoder (the
// tests' writer) in a process of its own, so that the encoder's memory never
// counts in a decode's peak.
//
// Usage: jpeg2000_tiles_memory_bench.exe decode FILE
//        jpeg2000_tiles_memory_bench.exe make FILE width height tileSide components
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_tile_bound.h"
#include "image/stream/pix_mem_file.h"
#include "support/j2k_writer.h"
#include "tools/bench/bench_files.h"

namespace {

constexpr double kBytesPerMib = 1048576.0;
constexpr uint32_t kCodeStreamTypeId = static_cast<uint32_t>(JasFormat::CodeStream);

int makeFlatCodeStream(const wchar_t* path, int32_t width, int32_t height, uint32_t tileSide, size_t components)
{
    image_test::J2kComponent flat;
    flat.samples.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0x40);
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
    bytes = std::string();
    const bool admitted = jasWeighCodeStream(stream, JasFormat::CodeStream) == JasStreamVerdict::Fits;
    PixImage image;
    const bool decoded = image.Decode(&stream, kCodeStreamTypeId);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    std::printf("file=%ls bytes=%zu admitted=%d decoded=%d size=%dx%d error=\"%s\" peak_ws_mib=%.1f\n",
                path, fileBytes, admitted ? 1 : 0, decoded ? 1 : 0, image.Width(), image.Height(),
                decoded ? "" : image.LastError(), memory.PeakWorkingSetSize / kBytesPerMib);
    return decoded ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 2 ? argv[1] : L"";
    if (mode == L"decode" && argc == 3) {
        return decodeAndReportPeak(argv[2]);
    }
    if (mode == L"make" && argc == 7) {
        return makeFlatCodeStream(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), static_cast<uint32_t>(_wtoi(argv[5])),
                                  static_cast<size_t>(_wtoi(argv[6])));
    }
    std::printf("usage: jpeg2000_tiles_memory_bench.exe decode FILE\n"
                "       jpeg2000_tiles_memory_bench.exe make FILE width height tileSide components\n");
    return 1;
}
