// Extraction speed and memory of ExtractArchiveFromMemory on one 7z archive,
// printed as one line for skin_archive_bench.sh, which runs it once per round
// interleaved with 7z's own single-threaded extraction of the same archive.
// Usage: skin_archive_bench.exe ARCHIVE [rounds] [ours|sdk]
// Prints the medians over the rounds, in milliseconds:
//   unpacked-bytes files ours ours-cpu sdk-open sdk-decode sdk-decode-cpu sdk-crc
// where the sdk stages are the archive library alone, in the same process and
// interleaved with ours: opening the archive, decoding every folder whole
// into one buffer, and the CRC of every file in those buffers. Together they
// are the least an extractor built on the library can take; ours less their
// sum is what our driver adds. With 0 rounds it only loads the archive, so
// that the script can take the process's peak memory without an extraction
// as the baseline. The last argument names what runs first in the first
// round; the order alternates from round to round, because whatever runs
// first in a process pays most for fresh memory pages.
#include "tools/bench/bench_clock.h"
#include "ui/core/archive/archive_extractor.h"
#include "utility/files/mapped_file.h"

#include <windows.h>

#include <lzma/7z.h>
#include <lzma/7zAlloc.h>
#include <lzma/7zCrc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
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

struct SdkStages {
    double openMs = -1;
    double decodeMs = -1;
    double crcMs = -1;
    double decodeCpuMs = 0;
};

struct MemoryInput {
    ISeekInStream vt;
    const std::vector<unsigned char>* bytes;
    size_t position;
};

SRes readMemory(ISeekInStreamPtr p, void* buffer, size_t* size)
{
    auto* in = reinterpret_cast<MemoryInput*>(const_cast<ISeekInStream*>(p));
    const size_t left = in->bytes->size() - in->position;
    *size = std::min(*size, left);
    std::memcpy(buffer, in->bytes->data() + in->position, *size);
    in->position += *size;
    return SZ_OK;
}

SRes seekMemory(ISeekInStreamPtr p, Int64* position, ESzSeek origin)
{
    auto* in = reinterpret_cast<MemoryInput*>(const_cast<ISeekInStream*>(p));
    const Int64 base = origin == SZ_SEEK_SET ? 0
                       : origin == SZ_SEEK_CUR ? static_cast<Int64>(in->position)
                                               : static_cast<Int64>(in->bytes->size());
    in->position = static_cast<size_t>(base + *position);
    *position = static_cast<Int64>(in->position);
    return SZ_OK;
}

// The archive library's own stages over the archive, each timed alone.
SdkStages sdkStages(const std::vector<unsigned char>& archive)
{
    static const ISzAlloc alloc = {SzAlloc, SzFree};
    static const ISzAlloc allocTemp = {SzAllocTemp, SzFreeTemp};
    MemoryInput input{{readMemory, seekMemory}, &archive, 0};
    std::vector<Byte> lookBuffer(1 << 14);
    CLookToRead2 look;
    LookToRead2_CreateVTable(&look, True);
    look.buf = lookBuffer.data();
    look.bufSize = lookBuffer.size();
    look.realStream = &input.vt;
    LookToRead2_INIT(&look);

    SdkStages stages;
    CSzArEx db;
    SzArEx_Init(&db);
    double start = benchNowMs();
    CrcGenerateTable();
    const bool opened = SzArEx_Open(&db, &look.vt, &alloc, &allocTemp) == SZ_OK;
    stages.openMs = benchNowMs() - start;
    stages.decodeMs = opened ? 0 : -1;
    stages.crcMs = opened ? 0 : -1;
    for (UInt32 folder = 0; opened && folder < db.db.NumFolders && stages.decodeMs >= 0; ++folder) {
        // Uninitialised, as the extractor's own buffer is.
        const size_t size = static_cast<size_t>(SzAr_GetFolderUnpackSize(&db.db, folder));
        std::unique_ptr<Byte[]> out(new Byte[size == 0 ? 1 : size]);
        start = benchNowMs();
        const double cpuStart = benchThreadCpuMs();
        const SRes result = SzAr_DecodeFolder(&db.db, folder, &look.vt, db.dataPos, out.get(), size, &alloc);
        stages.decodeMs = result == SZ_OK ? stages.decodeMs + benchNowMs() - start : -1;
        stages.decodeCpuMs += benchThreadCpuMs() - cpuStart;
        start = benchNowMs();
        size_t offset = 0;
        unsigned sum = 0;
        for (UInt32 file = db.FolderToFile[folder]; file < db.FolderToFile[folder + 1]; ++file) {
            const size_t fileSize = static_cast<size_t>(SzArEx_GetFileSize(&db, file));
            sum += CrcCalc(out.get() + offset, fileSize);
            offset += fileSize;
        }
        stages.crcMs += benchNowMs() - start;
        g_touch += sum;
    }
    SzArEx_Free(&db, &alloc);
    return stages;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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

    std::vector<double> ours, oursCpu, open, decode, decodeCpu, crc;
    const bool sdkFirst = argc > 3 && std::wcscmp(argv[3], L"sdk") == 0;
    for (int round = 0; round < rounds; ++round) {
        // Interleaved, so that both see the same load of the machine.
        const bool sdkThisRound = sdkFirst == (round % 2 == 0);
        SdkStages stages;
        if (sdkThisRound) {
            stages = sdkStages(archive);
        }
        g_bytes = g_files = 0;
        const double cpuStart = benchThreadCpuMs();
        const double start = benchNowMs();
        const int result = SkinUI::ExtractArchiveFromMemory(archive.data(), archive.size(), countFile);
        ours.push_back(benchNowMs() - start);
        oursCpu.push_back(benchThreadCpuMs() - cpuStart);
        if (result != 0) {
            std::fprintf(stderr, "extraction failed: %d\n", result);
            return 1;
        }
        if (!sdkThisRound) {
            stages = sdkStages(archive);
        }
        if (stages.decodeMs < 0) {
            std::fprintf(stderr, "the archive library failed on the archive\n");
            return 1;
        }
        open.push_back(stages.openMs);
        decode.push_back(stages.decodeMs);
        decodeCpu.push_back(stages.decodeCpuMs);
        crc.push_back(stages.crcMs);
    }
    if (rounds <= 0) {
        std::printf("0 0 0 0 0 0 0 0 %u\n", g_touch & 1);
        return 0;
    }
    std::printf("%llu %llu %.3f %.3f %.3f %.3f %.3f %.3f %u\n", g_bytes, g_files, median(ours), median(oursCpu),
                median(open), median(decode), median(decodeCpu), median(crc), g_touch & 1);
    return 0;
}
