/*
 * Holds one file handle, which create or append must open before write can succeed. Writes
 * continue from the file position that opening left.
 */
#include "downloader/engine/download/kq_mul_part_writer.h"

#include "utility/files/file_open.h"

#include <atomic>

namespace {

// Shared by all writers, hence atomic: replacing it affects parts on every thread.
std::atomic<KQMulPartWriter::WriteFunction> writeFunction{&::WriteFile};

}  // namespace

bool KQMulPartWriter::create(const std::wstring& path)
{
    file_ = utility::ufile::openForReadWrite(path, CREATE_ALWAYS);
    return file_.valid();
}

bool KQMulPartWriter::append(const std::wstring& path)
{
    file_ = utility::ufile::openForReadWrite(path, OPEN_ALWAYS);
    if (!file_) {
        return false;
    }
    LARGE_INTEGER end{};
    return ::SetFilePointerEx(file_.get(), LARGE_INTEGER{}, &end, FILE_END) != FALSE;
}

bool KQMulPartWriter::write(const void* bytes, DWORD count)
{
    DWORD written = 0;
    // A short write fails too: 1000 of 4096 bytes gives false, yet those 1000 stay in the file.
    return file_ && writeFunction.load()(file_.get(), bytes, count, &written, nullptr) && written == count;
}

void KQMulPartWriter::close()
{
    file_.reset();
}

void KQMulPartWriter::setWriteFunction(WriteFunction function)
{
    writeFunction = function != nullptr ? function : &::WriteFile;
}
