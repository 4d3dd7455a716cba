/*
 * Moves compressed JPEG data between a PixFile and libjpeg through one heap buffer of
 * kBufferBytes. Open allocates the buffer, an Attach method installs the callbacks, and libjpeg
 * then calls them while it decodes or encodes, until Close frees the buffer. The callbacks find
 * their adapter from the manager pointer in libjpeg's record, so the adapter must stay at its
 * address while attached. Failures go through ERREXIT, whose handler must not return.
 */
#include "image/jpeg/jpeg_stream_adapter.h"

#include <cstdlib>

#include <jerror.h>

#include "image/stream/pix_file.h"

namespace {

JpegStreamAdapter* sourceAdapter(j_decompress_ptr decompressor)
{
    // The cast holds because source is the first member, at the adapter's own address; a member
    // placed before it would break this.
    return reinterpret_cast<JpegStreamAdapter*>(decompressor->src);
}

JpegStreamAdapter* destinationAdapter(j_compress_ptr compressor)
{
    return reinterpret_cast<JpegStreamAdapter*>(reinterpret_cast<char*>(compressor->dest) -
                                                offsetof(JpegStreamAdapter, destination));
}

void initSource(j_decompress_ptr decompressor)
{
    sourceAdapter(decompressor)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr decompressor)
{
    JpegStreamAdapter* adapter = sourceAdapter(decompressor);
    size_t read = adapter->stream->ReadBlock(adapter->buffer, 1, JpegStreamAdapter::kBufferBytes);
    // A short read is passed on as it is; only a read of nothing counts as the end. At the very
    // start that is an error, since there is no picture to finish.
    if (read == 0) {
        if (adapter->startOfFile) {
            ERREXIT(decompressor, JERR_INPUT_EMPTY);
        }
        // What was read so far is the picture: a fake end of image lets
        // libjpeg finish with it.
        WARNMS(decompressor, JWRN_JPEG_EOF);
        adapter->buffer[0] = 0xFF;
        adapter->buffer[1] = JPEG_EOI;
        read = 2;
    }
    adapter->source.next_input_byte = adapter->buffer;
    adapter->source.bytes_in_buffer = read;
    adapter->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr decompressor, long count)
{
    JpegStreamAdapter* adapter = sourceAdapter(decompressor);
    if (count <= 0) {
        return;
    }
    // A skip may span several buffers: with 1000 bytes left and 5000 to skip, 4000 remain after
    // the first round, and a full refill of 4096 leaves 96. Past the end of the file the refill
    // still supplies its two made-up bytes, so the loop ends.
    while (count > static_cast<long>(adapter->source.bytes_in_buffer)) {
        count -= static_cast<long>(adapter->source.bytes_in_buffer);
        fillInputBuffer(decompressor);
    }
    adapter->source.next_input_byte += count;
    adapter->source.bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr)
{
}

void initDestination(j_compress_ptr compressor)
{
    JpegStreamAdapter* adapter = destinationAdapter(compressor);
    adapter->destination.next_output_byte = adapter->buffer;
    adapter->destination.free_in_buffer = JpegStreamAdapter::kBufferBytes;
}

boolean emptyOutputBuffer(j_compress_ptr compressor)
{
    JpegStreamAdapter* adapter = destinationAdapter(compressor);
    // libjpeg calls this with the buffer full and expects all of it to be written, whatever
    // free_in_buffer says at that moment.
    if (adapter->stream->WriteBlock(adapter->buffer, 1, JpegStreamAdapter::kBufferBytes) !=
        JpegStreamAdapter::kBufferBytes) {
        ERREXIT(compressor, JERR_FILE_WRITE);
    }
    initDestination(compressor);
    return TRUE;
}

void termDestination(j_compress_ptr compressor)
{
    JpegStreamAdapter* adapter = destinationAdapter(compressor);
    // The last buffer is usually part full: with 4000 bytes free, 96 are written.
    const size_t filled = JpegStreamAdapter::kBufferBytes - adapter->destination.free_in_buffer;
    if (filled > 0 && adapter->stream->WriteBlock(adapter->buffer, 1, filled) != filled) {
        ERREXIT(compressor, JERR_FILE_WRITE);
    }
    adapter->stream->FlushStream();
    // Asked after the flush, so that a write which fails only then is reported too.
    if (adapter->stream->HasError() != 0) {
        ERREXIT(compressor, JERR_FILE_WRITE);
    }
}

}  // namespace

bool JpegStreamAdapter::Open(PixFile* file)
{
    stream = file;
    startOfFile = true;
    buffer = static_cast<JOCTET*>(std::malloc(kBufferBytes));
    return buffer != nullptr;
}

void JpegStreamAdapter::Close()
{
    // Free accepts null, so this also suits an adapter whose Open failed.
    std::free(buffer);
    buffer = nullptr;
}

void JpegStreamAdapter::AttachSource(j_decompress_ptr decompressor)
{
    source.init_source = initSource;
    source.fill_input_buffer = fillInputBuffer;
    source.skip_input_data = skipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    // An empty buffer makes libjpeg call fillInputBuffer for its first byte, so attaching reads
    // nothing from the file.
    source.bytes_in_buffer = 0;
    source.next_input_byte = nullptr;
    decompressor->src = &source;
}

void JpegStreamAdapter::AttachDestination(j_compress_ptr compressor)
{
    // The output pointers are not set here; libjpeg calls initDestination for that when
    // compression starts, by which time Open must have provided the buffer.
    destination.init_destination = initDestination;
    destination.empty_output_buffer = emptyOutputBuffer;
    destination.term_destination = termDestination;
    compressor->dest = &destination;
}
