#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A fresh folder under the temporary folder, removed at scope end with
// everything in it, read-only files included, even when a test fails.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Without a trailing separator.
    const std::wstring& path() const { return path_; }

    // path() + "\\" + relative.
    std::wstring pathOf(const std::wstring& relative) const;

private:
    std::wstring path_;
};

// Both return false / an empty string and let the test fail on their result.
bool writeFileBytes(const std::wstring& path, const std::string& bytes);
std::string readFileBytes(const std::wstring& path);

// A sparse file of the given size, cheap even beyond 4 GiB.
bool makeSparseFile(const std::wstring& path, std::uint64_t size);

bool isFolder(const std::wstring& path);

}  // namespace testsupport
