#include "utility/files/mapped_file.h"

#include "utility/files/file_open.h"

namespace utility {
namespace ufile {

bool MappedFile::open(const std::wstring& path)
{
    close();
    std::uint32_t size = 0;
    file_ = openForSharedRead(path, size);
    if (!file_) {
        return false;
    }
    size_ = size;
    // A mapping of an empty file cannot be created; there is nothing to view.
    if (size_ == 0) {
        return true;
    }
    mapping_.reset(::CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (mapping_) {
        view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    }
    if (!view_) {
        close();
        return false;
    }
    return true;
}

void MappedFile::close()
{
    view_.reset();
    mapping_.reset();
    file_.reset();
    size_ = 0;
}

}  // namespace ufile
}  // namespace utility
