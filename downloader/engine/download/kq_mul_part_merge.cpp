#include "downloader/engine/download/kq_mul_part_merge.h"

#include "downloader/engine/download/kq_mul_part_file.h"
#include "downloader/engine/download/kq_mul_url.h"
#include "utility/files/file_handle.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCreateTargetFailed = -20;
// Parts are copied through a buffer of this size, so that the memory the
// merge touches stays the same however large the package is (a mapping of a
// whole part would page all of it into the working set).
constexpr size_t kCopyBufferBytes = 4 * 1024 * 1024;

// Appends the whole part file to the target through the buffer; on failure
// sets the outputs.
bool appendPart(utility::ufile::FileHandle& target, const KQMulMergePart& part, std::vector<char>& buffer,
                const KQMulMergeCodes& codes, int* errorCode, int* errorDetail)
{
    utility::ufile::FileHandle input;
    if (!input.openRead(part.path)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"open input file error %d", static_cast<int>(error));
        kqMulSetOutputs(errorCode, errorDetail, codes.openPart, static_cast<int>(error));
        return false;
    }
    WRITE_LOG(L"add file: %s size:%d", part.path.c_str(), static_cast<int>(input.size()));
    if (input.size() != part.segment.length()) {
        WRITE_LOG(L"part holds %lu bytes instead of %lu", static_cast<unsigned long>(input.size()),
                  part.segment.length());
        kqMulSetOutputs(errorCode, errorDetail, codes.wrongSize, static_cast<int>(input.size()));
        return false;
    }
    for (DWORD copied = 0; copied < part.segment.length();) {
        const DWORD wanted = std::min(static_cast<DWORD>(buffer.size()), part.segment.length() - copied);
        const DWORD count = input.read(buffer.data(), wanted);
        if (count == 0) {
            const DWORD error = ::GetLastError();
            WRITE_LOG(L"open input file error %d", static_cast<int>(error));
            kqMulSetOutputs(errorCode, errorDetail, codes.openPart, static_cast<int>(error));
            return false;
        }
        if (!target.write(buffer.data(), count)) {
            const DWORD error = ::GetLastError();
            WRITE_LOG(L"add file error %d", static_cast<int>(error));
            kqMulSetOutputs(errorCode, errorDetail, codes.writePart, static_cast<int>(error));
            return false;
        }
        copied += count;
    }
    WRITE_LOG(L"add file end");
    return true;
}

// Renames the first part to the target when it is exactly its range long.
bool adoptFirstPart(const std::wstring& target, const KQMulMergePart& part)
{
    std::uint64_t size = 0;
    if (!utility::ufile::getFileSize(part.path, size) || size != part.segment.length() ||
        !::MoveFileExW(part.path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return false;
    }
    WRITE_LOG(L"add file: %s size:%d", part.path.c_str(), static_cast<int>(size));
    kqMulRemovePart(part.path);
    return true;
}

}  // namespace

bool kqMulMergeParts(const std::wstring& target, const std::vector<KQMulMergePart>& parts, DWORD totalSize,
                     const KQMulMergeCodes& codes, int* errorCode, int* errorDetail)
{
    utility::ufile::FileHandle output;
    // The first part becomes the target in place when it holds its whole
    // range: the merge then copies the other parts only, which is most of
    // its time on a slow disk.
    size_t next = 0;
    if (!parts.empty() && adoptFirstPart(target, parts.front()) && output.openWrite(target, false)) {
        next = 1;
    } else if (!output.create(target)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"create target error %d", static_cast<int>(error));
        kqMulSetOutputs(errorCode, errorDetail, kCreateTargetFailed, static_cast<int>(error));
        return false;
    }
    bool merged = true;
    std::vector<char> buffer(kCopyBufferBytes);
    for (size_t i = next; i < parts.size(); ++i) {
        output.seekToEnd();
        if (!appendPart(output, parts[i], buffer, codes, errorCode, errorDetail)) {
            merged = false;
            break;
        }
        kqMulRemovePart(parts[i].path);
    }
    if (merged) {
        LARGE_INTEGER written{};
        if (!::GetFileSizeEx(output.nativeHandle(), &written) ||
            static_cast<std::uint64_t>(written.QuadPart) != totalSize) {
            WRITE_LOG(L"assembled %lld bytes instead of %lu", static_cast<long long>(written.QuadPart), totalSize);
            kqMulSetOutputs(errorCode, errorDetail, codes.wrongSize, static_cast<int>(written.QuadPart));
            merged = false;
        }
    }
    output.close();
    if (!merged && utility::ufile::isExist(target)) {
        utility::ufile::removeFile(target);
    }
    return merged;
}
