// Extraction speed and memory of ExtractArchiveFromMemory on one 7z archive,
// printed as one line for skin_archive_bench.sh, which sets it beside
// 7z's own single-threaded extraction of the same archive.
// Usage: skin_archive_bench.exe ARCHIVE [rounds]
// Prints: unpacked-bytes files best-seconds sdk-best-seconds, where the last is
// the archive library's own whole-folder decoding of every folder into one
// buffer (no files, no callback): the same decoders without our driver, in
// the same process. With 0 rounds it only loads the archive, so that the
// script can take the process's peak memory without an extraction as the
// baseline.
#include "ui/core/archive/archive_extractor.h"
#include "utility/files/mapped_file.h"

#include <windows.h>

#include <lzma/7z.h>
#include <lzma/7zAlloc.h>
#include <lzma/7zCrc.h>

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

double seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

// Every folder decoded whole by the archive library; the time of the decoding
// alone, the opening of the archive excluded.
double sdkWholeFolderSeconds(const std::vector<unsigned char>& archive)
{
    static const ISzAlloc alloc = {SzAlloc, SzFree};
    static const ISzAlloc allocTemp = {SzAllocTemp, SzFreeTemp};
    struct Input {
        ISeekInStream vt;
        const std::vector<unsigned char>* bytes;
        size_t position;
    } input{{}, &archive, 0};
    input.vt.Read = [](ISeekInStreamPtr p, void* buffer, size_t* size) -> SRes {
        auto* in = reinterpret_cast<Input*>(const_cast<ISeekInStream*>(p));
        const size_t left = in->bytes->size() - in->position;
        *size = *size < left ? *size : left;
        std::copy(in->bytes->begin() + in->position, in->bytes->begin() + in->position + *size,
                  static_cast<unsigned char*>(buffer));
        in->position += *size;
        return SZ_OK;
    };
    input.vt.Seek = [](ISeekInStreamPtr p, Int64* position, ESzSeek origin) -> SRes {
        auto* in = reinterpret_cast<Input*>(const_cast<ISeekInStream*>(p));
        const Int64 base = origin == SZ_SEEK_SET ? 0 : origin == SZ_SEEK_CUR ? in->position : in->bytes->size();
        in->position = static_cast<size_t>(base + *position);
        *position = static_cast<Int64>(in->position);
        return SZ_OK;
    };
    std::vector<Byte> lookBuffer(1 << 14);
    CLookToRead2 look;
    LookToRead2_CreateVTable(&look, True);
    look.buf = lookBuffer.data();
    look.bufSize = lookBuffer.size();
    look.realStream = &input.vt;
    LookToRead2_INIT(&look);
    CrcGenerateTable();
    CSzArEx db;
    SzArEx_Init(&db);
    double total = -1;
    if (SzArEx_Open(&db, &look.vt, &alloc, &allocTemp) == SZ_OK) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        total = 0;
        for (UInt32 folder = 0; folder < db.db.NumFolders && total >= 0; ++folder) {
            std::vector<Byte> out(static_cast<size_t>(SzAr_GetFolderUnpackSize(&db.db, folder)));
            if (SzAr_DecodeFolder(&db.db, folder, &look.vt, db.dataPos, out.data(), out.size(), &alloc) != SZ_OK) {
                total = -1;
            }
        }
        QueryPerformanceCounter(&end);
        if (total >= 0) {
            total = seconds(start, end);
        }
    }
    SzArEx_Free(&db, &alloc);
    return total;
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

    double best = rounds > 0 ? 1e30 : 0;
    double sdkBest = rounds > 0 ? 1e30 : 0;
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
        const double ours = seconds(start, end);
        best = ours < best ? ours : best;
        // Interleaved, so that both see the same load of the machine.
        const double sdk = sdkWholeFolderSeconds(archive);
        sdkBest = sdk >= 0 && sdk < sdkBest ? sdk : sdkBest;
    }
    std::printf("%llu %llu %.6f %.6f %u\n", g_bytes, g_files, best, sdkBest, g_touch & 1);
    return 0;
}
