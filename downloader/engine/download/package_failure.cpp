/*
 * Finds out why a package could not be delivered. The folder is tested by really creating a file
 * in it, which brings out missing rights and overlong paths alike. That answer and whether a
 * signature was refused are then reduced to one failure value, which has a fixed text for the log.
 */
#include "downloader/engine/download/package_failure.h"

#include "downloader/engine/download/kq_mul_part_file.h"
#include "downloader/engine/download/segment_thread_count.h"
#include "utility/files/ufile.h"
#include "utility/log/log.h"
#include "utility/scoped_resource.h"

#include <windows.h>

namespace engine {
namespace {

// A part's tag file carries the longest suffix of all the download's files;
// the index past the last part never names a real one.
std::wstring probeFileFor(const std::wstring& packagePath)
{
    return kqMulPartPath(packagePath, static_cast<size_t>(SegmentThreadCount::kMaxCount)) + L".id";
}

std::wstring folderOf(const std::wstring& path)
{
    // Either separator counts, so C:\dl/a.exe gives C:\dl. A bare file name gives an empty folder,
    // which canWritePackageFiles reports as not writable.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

const wchar_t* packageFailureName(PackageFailure failure)
{
    switch (failure) {
    case PackageFailure::kNetwork:
        return L"network";
    case PackageFailure::kFolderNotWritable:
        return L"folder not writable";
    case PackageFailure::kNotVerified:
        return L"not verified";
    }
    // Reached only by a value outside the enumeration, since each named one returns above.
    return L"unknown";
}

bool canWritePackageFiles(const std::wstring& packagePath)
{
    const std::wstring folder = folderOf(packagePath);
    if (folder.empty() || !utility::ufile::makeDir(folder)) {
        WRITE_LOG(L"install folder cannot be made: %s", folder.c_str());
        return false;
    }
    const std::wstring probe = probeFileFor(packagePath);
    // Delete-on-close ties the probe's life to the handle: when the scoped handle closes it on
    // return, the file goes too, with no separate delete that could be missed.
    const utility::ScopedFileHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                                       nullptr));
    if (!file.valid()) {
        WRITE_LOG(L"install folder cannot be written: %s (%d)", probe.c_str(), static_cast<int>(::GetLastError()));
        return false;
    }
    return true;
}

PackageFailure packageFailureOf(bool folderWritable, bool signatureRefused)
{
    if (!folderWritable) {
        return PackageFailure::kFolderNotWritable;
    }
    // One refused signature outweighs network errors on the other routes.
    return signatureRefused ? PackageFailure::kNotVerified : PackageFailure::kNetwork;
}

}  // namespace engine
