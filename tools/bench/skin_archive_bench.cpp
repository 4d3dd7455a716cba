// Extraction speed and memory of ExtractArchiveFromMemory on one 7z archive,
// printed as one line for skin_archive_bench.sh, which sets it beside
// 7z's own single-threaded extraction of the same archive.
// Usage: skin_archive_bench.exe ARCHIVE [rounds]
// Prints: unpacked-bytes files best-seconds. With 0 rounds it only loads the
// archive, so that the script can take the process's peak memory without an
// extraction as the baseline.
#include "ui/core/archive/archive_extractor.h"
#include "utility/files/mapped_file.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

unsigned long long g_bytes = 0;
unsigned long long g_files = 0;
unsigned g_touch = 0;

void countFile(const wchar_t*, const unsigned char* bytes, int size)
{
    g_bytes += static_cast<unsigned>(size);
    ++g_files;
    g_touch += bytes[0] + bytes[size - 1];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: skin_archive_bench ARCHIVE [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    utility::ufile::MappedFile file;
    if (!file.open(argv[1])) {
        std::fprintf(stderr, "cannot read the archive\n");
        return 2;
    }
    // The archive in private memory, as the program holds its resource.
    const auto* mapped = static_cast<const unsigned char*>(file.data());
    std::vector<unsigned char> archive(mapped, mapped + file.size());
    file.close();

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double best = rounds > 0 ? 1e30 : 0;
    for (int round = 0; round < rounds; ++round) {
        g_bytes = g_files = 0;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        const int result = SkinUI::ExtractArchiveFromMemory(archive.data(), archive.size(), countFile);
        QueryPerformanceCounter(&end);
        if (result != 0) {
            std::fprintf(stderr, "extraction failed: %d\n", result);
            return 1;
        }
        const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        best = seconds < best ? seconds : best;
    }
    std::printf("%llu %llu %.6f %u\n", g_bytes, g_files, best, g_touch & 1);
    return 0;
}
