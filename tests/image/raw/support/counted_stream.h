/*
 * Slips a counting layer between a raw context and its stream by swapping the context's operation
 * table and stream pointer. The context then calls the static functions here with this object as
 * the stream; on() recovers the object and counts the call, and the saved table is called with the
 * saved stream. It must be built once the context has its stream, and before the work to be
 * measured.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raw/context/raw_context.h"

namespace image_test {

// Counts the decoder's stream calls, seeks and tells apart, and hands each on
// to the context's own stream: the work a file makes the parsers do, without
// a clock.
class CountedStream {
public:
    // The old table and stream are saved in the initializer list, before the body overwrites both
    // pointers in the context.
    explicit CountedStream(raw::raw_context* p) : inner_(*p->stream_ops), innerStream_(p->stream)
    {
        // Filled by position, so the order must match the fields of raw_stream_ops.
        ops_ = raw::raw_stream_ops{read, write, seek, close, gets, eof, tell, getc, scanf};
        p->stream_ops = &ops_;
        // The context now holds this object's address, which is why copying is deleted and why the
        // object must live as long as stream calls are made.
        p->stream = this;
    }
    CountedStream(const CountedStream&) = delete;
    CountedStream& operator=(const CountedStream&) = delete;

    uint64_t calls() const { return calls_; }
    uint64_t seeks() const { return seeks_; }
    uint64_t tells() const { return tells_; }

private:
    static CountedStream& on(void* stream)
    {
        // The cast holds only because the constructor stored exactly a CountedStream pointer as
        // the stream.
        CountedStream& self = *static_cast<CountedStream*>(stream);
        ++self.calls_;
        return self;
    }
    static size_t read(void* s, void* buffer, size_t size, size_t count)
    {
        CountedStream& c = on(s);
        return c.inner_.read(c.innerStream_, buffer, size, count);
    }
    static size_t write(void* s, const void* buffer, size_t size, size_t count)
    {
        CountedStream& c = on(s);
        return c.inner_.write(c.innerStream_, buffer, size, count);
    }
    static int seek(void* s, int32_t offset, int origin)
    {
        CountedStream& c = on(s);
        ++c.seeks_;
        return c.inner_.seek(c.innerStream_, offset, origin);
    }
    static int close(void* s)
    {
        CountedStream& c = on(s);
        return c.inner_.close(c.innerStream_);
    }
    static char* gets(void* s, char* buffer, int size)
    {
        CountedStream& c = on(s);
        return c.inner_.gets(c.innerStream_, buffer, size);
    }
    static int eof(void* s)
    {
        CountedStream& c = on(s);
        return c.inner_.eof(c.innerStream_);
    }
    static int32_t tell(void* s)
    {
        CountedStream& c = on(s);
        ++c.tells_;
        return c.inner_.tell(c.innerStream_);
    }
    static int getc(void* s)
    {
        CountedStream& c = on(s);
        return c.inner_.getc(c.innerStream_);
    }
    static int scanf(void* s, const char* format, void* output)
    {
        CountedStream& c = on(s);
        return c.inner_.scanf(c.innerStream_, format, output);
    }

    raw::raw_stream_ops ops_{};
    const raw::raw_stream_ops inner_;
    void* const innerStream_;
    uint64_t calls_ = 0;
    uint64_t seeks_ = 0;
    uint64_t tells_ = 0;
};

}  // namespace image_test
