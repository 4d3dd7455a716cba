/*
 * Joins the downloaded part files, in the order of the vector, into one target file.
 * kqMulMergeParts first tries to rename the first part into place through adoptFirstPart, then has
 * appendPart copy the others behind it, removing each part once it is copied. Sizes are checked
 * twice: each part against its segment, and the finished file against totalSize. A failure sets
 * the error outputs and removes the target, so no partly assembled package remains under its name;
 * success leaves the outputs untouched.
 */
#include "downloader/engine/kq_mul_part_merge.h"

#include "downloader/engine/kq_mul_part_file.h"
#include "utility/file_handle.h"
#include "utility/log.h"
#include "utility/scoped_resource.h"
#include "utility/ufile.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kCreateTargetFailed = -20;
// Parts are copied through views of this size, so that the memory the merge
// touches stays the same however large the package is.
constexpr DWORD kViewBytes = 16 * 1024 * 1024;

// Either pointer may be null when the caller does not want that value.
void setOutputs(int* errorCode, int* errorDetail, int code, int detail)
{
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    if (errorDetail != nullptr) {
        *errorDetail = detail;
    }
}

// Appends the whole part file to the target; on failure sets the outputs.
bool appendPart(utility::ufile::FileHandle& target, const KQMulMergePart& part, const KQMulMergeCodes& codes,
                int* errorCode, int* errorDetail)
{
    // Sharing only reading makes the open fail while another handle can write to the part, and
    // keeps writers out during the copy.
    utility::ScopedFileHandle file(::CreateFileW(part.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                                 nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"open input file error %d", static_cast<int>(error));
        setOutputs(errorCode, errorDetail, codes.openPart, static_cast<int>(error));
        return false;
    }
    WRITE_LOG(L"add file: %s size:%d", part.path.c_str(), static_cast<int>(size.QuadPart));
    // A part that is too short or too long would shift the bytes of those after it, so it is
    // refused before anything of it is written.
    if (static_cast<std::uint64_t>(size.QuadPart) != part.segment.length()) {
        WRITE_LOG(L"part holds %lld bytes instead of %lu", static_cast<long long>(size.QuadPart),
                  part.segment.length());
        setOutputs(errorCode, errorDetail, codes.wrongSize, static_cast<int>(size.QuadPart));
        return false;
    }
    const utility::ScopedHandle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"open input file error %d", static_cast<int>(error));
        setOutputs(errorCode, errorDetail, codes.openPart, static_cast<int>(error));
        return false;
    }
    const DWORD length = part.segment.length();
    // A part of 40 MiB is copied as views of 16, 16 and 8 MiB at offsets 0, 16777216 and 33554432.
    // Offsets stay multiples of 16 MiB, as mapping needs multiples of the allocation granularity,
    // and offset never passes length, so the DWORD cannot wrap.
    for (DWORD offset = 0; offset < length;) {
        const DWORD count = std::min(kViewBytes, length - offset);
        const utility::ScopedMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, offset, count));
        if (!view) {
            const DWORD error = ::GetLastError();
            WRITE_LOG(L"open input file error %d", static_cast<int>(error));
            setOutputs(errorCode, errorDetail, codes.openPart, static_cast<int>(error));
            return false;
        }
        if (!target.write(view.get(), count)) {
            const DWORD error = ::GetLastError();
            WRITE_LOG(L"add file error %d", static_cast<int>(error));
            setOutputs(errorCode, errorDetail, codes.writePart, static_cast<int>(error));
            return false;
        }
        offset += count;
    }
    WRITE_LOG(L"add file end");
    return true;
}

// Renames the first part to the target when it is exactly its range long.
bool adoptFirstPart(const std::wstring& target, const KQMulMergePart& part)
{
    std::uint64_t size = 0;
    // The size is compared before the move, so a first part of the wrong length keeps its name and
    // appendPart can report it.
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
    // The order of the conditions matters: the target is opened for writing only after the rename
    // has put the first part there. With next at 1 the loop then skips that part; otherwise it
    // starts at 0 with a newly created target.
    if (!parts.empty() && adoptFirstPart(target, parts.front()) && output.openWrite(target, false)) {
        next = 1;
    } else if (!output.create(target)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"create target error %d", static_cast<int>(error));
        setOutputs(errorCode, errorDetail, kCreateTargetFailed, static_cast<int>(error));
        return false;
    }
    bool merged = true;
    for (size_t i = next; i < parts.size(); ++i) {
        // Puts each part behind what is already written; for an adopted first part this keeps its
        // bytes from being overwritten.
        output.seekToEnd();
        if (!appendPart(output, parts[i], codes, errorCode, errorDetail)) {
            merged = false;
            break;
        }
        // Removing each part right after its copy limits the extra disk space to about one part,
        // but a merge that fails later cannot be repeated from the same files.
        kqMulRemovePart(parts[i].path);
    }
    if (merged) {
        // Catches a list of parts that does not cover the package: parts of 100, 100 and 50 bytes
        // pass only with a totalSize of 250.
        LARGE_INTEGER written{};
        if (!::GetFileSizeEx(output.nativeHandle(), &written) ||
            static_cast<std::uint64_t>(written.QuadPart) != totalSize) {
            WRITE_LOG(L"assembled %lld bytes instead of %lu", static_cast<long long>(written.QuadPart), totalSize);
            setOutputs(errorCode, errorDetail, codes.wrongSize, static_cast<int>(written.QuadPart));
            merged = false;
        }
    }
    // Closed before the removal, because Windows can refuse to delete a file that is still open.
    output.close();
    if (!merged && utility::ufile::isExist(target)) {
        utility::ufile::removeFile(target);
    }
    return merged;
}
