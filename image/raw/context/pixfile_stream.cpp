/*
 * Lets the decoder read a PixFile through its table of stream functions, each of which turns the
 * opaque stream pointer back into a PixFile and forwards the call.
 */
#include "image/raw/context/pixfile_stream.h"

#include "image/stream/pix_file.h"

namespace raw {

namespace {

// The cast holds because attach_pixfile_stream stores a PixFile*, already converted from any
// derived class, as the stream.
PixFile* asFile(void* stream)
{
    return static_cast<PixFile*>(stream);
}

size_t fileRead(void* s, void* buffer, size_t size, size_t count)
{
    return asFile(s)->ReadBlock(buffer, size, count);
}
size_t fileWrite(void* s, const void* buffer, size_t size, size_t count)
{
    return asFile(s)->WriteBlock(buffer, size, count);
}
int fileSeek(void* s, int32_t offset, int origin)
{
    return asFile(s)->SeekTo(offset, origin) ? 1 : 0;
}
int fileClose(void*)
{
    return 1;
}
char* fileGets(void* s, char* buffer, int size)
{
    return asFile(s)->ReadLine(buffer, size);
}
int fileEof(void* s)
{
    return asFile(s)->AtEnd() ? 1 : 0;
}
int32_t fileTell(void* s)
{
    return asFile(s)->Position();
}
int fileGetc(void* s)
{
    return asFile(s)->GetByte();
}
int fileScanf(void* s, const char* format, void* output)
{
    return asFile(s)->ScanValue(format, output);
}

}  // namespace

void attach_pixfile_stream(raw_stream_ops* table, PixFile* file, raw_context* p)
{
    *table = raw_stream_ops{fileRead, fileWrite, fileSeek, fileClose, fileGets, fileEof, fileTell, fileGetc, fileScanf};
    // The record keeps the table's address, not a copy, so table and file must both outlive its
    // stream calls.
    p->stream_ops = table;
    p->stream = file;
}

}  // namespace raw
