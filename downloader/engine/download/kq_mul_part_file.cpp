/*
 * Decides whether bytes left on disk by an earlier attempt can be continued, by comparing the tag
 * beside a part with the identity of the current download. No state is held in memory between
 * calls: the part file's length and its tag are all that a later attempt has to go on. Tagging and
 * checking build the tag text with the same function, so they agree byte for byte.
 */
#include "downloader/engine/download/kq_mul_part_file.h"

#include "utility/files/file_handle.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"
#include "utility/strings/ustring.h"

#include <cstdint>
#include <vector>

namespace {

constexpr wchar_t kTagSuffix[] = L".id";
// Far beyond any URL the services hand out; a larger tag is not ours.
constexpr std::uint32_t kMaxTagBytes = 16384;

std::wstring tagPath(const std::wstring& partPath)
{
    return partPath + kTagSuffix;
}

// One line per field, so that no field can be mistaken for another.
std::string tagText(const KQMulPartIdentity& identity)
{
    // Any change to this layout makes every tag already on disk mismatch, and those parts are then
    // fetched again.
    const std::wstring text = L"url=" + identity.url + L"\nversion=" + identity.version +
                              L"\nsize=" + std::to_wstring(identity.totalSize) +
                              L"\nrange=" + std::to_wstring(identity.segment.start) + L"-" +
                              std::to_wstring(identity.segment.end) + L"\n";
    return utility::ustring::wideToMultiByte(text.c_str(), static_cast<int>(text.size()), CP_UTF8);
}

bool tagMatches(const std::wstring& partPath, const KQMulPartIdentity& identity)
{
    utility::ufile::FileHandle file;
    // The size is checked before the buffer is allocated, so a damaged tag cannot demand a huge
    // one. An empty tag skips the read and then fails the comparison, since the expected text has
    // its labels.
    if (!file.openRead(tagPath(partPath)) || file.size() > kMaxTagBytes) {
        return false;
    }
    std::vector<char> bytes(file.size());
    if (!bytes.empty() && file.read(bytes.data(), file.size()) != file.size()) {
        return false;
    }
    return std::string(bytes.begin(), bytes.end()) == tagText(identity);
}

}  // namespace

std::wstring kqMulPartPath(const std::wstring& target, size_t index)
{
    return target + L".part" + std::to_wstring(index);
}

void kqMulRemovePart(const std::wstring& partPath)
{
    if (utility::ufile::isExist(partPath)) {
        utility::ufile::removeFile(partPath);
    }
    const std::wstring tag = tagPath(partPath);
    if (utility::ufile::isExist(tag)) {
        utility::ufile::removeFile(tag);
    }
}

DWORD kqMulReusablePartBytes(const std::wstring& partPath, const KQMulPartIdentity& identity)
{
    std::uint64_t cached = 0;
    if (!utility::ufile::getFileSize(partPath, cached)) {
        cached = 0;
    }
    WRITE_LOG(L"cache size %d", static_cast<int>(cached));
    // A missing and an empty part both end here, before any tag is read.
    if (cached == 0) {
        return 0;
    }
    // With the 4 MiB minimum, 4194303 bytes are discarded while 4194304 go on to the range and tag
    // checks.
    if (cached < kKQMulMinResumeBytes) {
        WRITE_LOG(L"too small");
    } else if (cached > identity.segment.length()) {
        // Asking for the rest would name a start past the end: every retry
        // would fail the same way.
        WRITE_LOG(L"part file of %llu bytes is longer than its range of %lu", static_cast<unsigned long long>(cached),
                  identity.segment.length());
    } else if (!tagMatches(partPath, identity)) {
        WRITE_LOG(L"part file belongs to another download");
    } else {
        // The cast loses nothing, because the length is at most that of the range. A complete part
        // returns its full length, leaving nothing to fetch.
        return static_cast<DWORD>(cached);
    }
    kqMulRemovePart(partPath);
    return 0;
}

bool kqMulTagPart(const std::wstring& partPath, const KQMulPartIdentity& identity)
{
    const std::string text = tagText(identity);
    utility::ufile::FileHandle file;
    // A tag cut short by a failed write does not equal the full text, so it matches no download.
    return file.create(tagPath(partPath)) && file.write(text.data(), static_cast<std::uint32_t>(text.size()));
}
