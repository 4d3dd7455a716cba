/*
 * Sets up and releases the decode record, supplies the stdio stream functions it starts with, and
 * reports errors. Fatal reports write their message and then throw raw_fatal_error, so control
 * leaves the decoder at once; damaged data is merely noted and decoding goes on. init_raw_context
 * has to run before the other routines, which read the record's fields.
 */
#include "image/raw/context/raw_context.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace raw {

namespace {

size_t stdioRead(void* stream, void* buffer, size_t size, size_t count)
{
    return fread(buffer, size, count, static_cast<FILE*>(stream));
}
size_t stdioWrite(void* stream, const void* buffer, size_t size, size_t count)
{
    return fwrite(buffer, size, count, static_cast<FILE*>(stream));
}
int stdioSeek(void* stream, int32_t offset, int origin)
{
    return fseek(static_cast<FILE*>(stream), offset, origin);
}
int stdioClose(void* stream)
{
    return fclose(static_cast<FILE*>(stream));
}
char* stdioGets(void* stream, char* buffer, int size)
{
    return fgets(buffer, size, static_cast<FILE*>(stream));
}
int stdioEof(void* stream)
{
    return feof(static_cast<FILE*>(stream));
}
int32_t stdioTell(void* stream)
{
    return static_cast<int32_t>(ftell(static_cast<FILE*>(stream)));
}
int stdioGetc(void* stream)
{
    return fgetc(static_cast<FILE*>(stream));
}
int stdioScanf(void* stream, const char* format, void* output)
{
    // The formats used are fixed single conversions ("%d", "%f").
    // NOLINTNEXTLINE(cert-err34-c)
    return fscanf(static_cast<FILE*>(stream), format, output);
}

// Filled by position, so the order must match raw_stream_ops. Close, eof and getc have the same
// type, and the compiler would not notice them swapped.
const raw_stream_ops kStdioOps = {stdioRead, stdioWrite, stdioSeek, stdioClose, stdioGets,
                                  stdioEof,  stdioTell,  stdioGetc, stdioScanf};

void writeMessage(raw_context* p, const char* text)
{
    if (p->error_text != nullptr && p->error_text_size > 0) {
        // Cuts a long text to the caller's buffer and always terminates it. The "%s" keeps a
        // percent sign in a file name from being read as a format.
        snprintf(p->error_text, p->error_text_size, "%s", text);
    } else {
        fputs(text, stderr);
    }
}

}  // namespace

const raw_stream_ops& stdio_stream_ops()
{
    return kStdioOps;
}

void init_raw_context(raw_context* p)
{
    // Must come first: it wipes whatever the caller had set, and the lines below set just the
    // defaults that are not zero. The null pointers it leaves let free_raw_context run on a record
    // that never loaded anything.
    memset(static_cast<void*>(p), 0, sizeof(*p));
    p->stream_ops = &kStdioOps;
    p->forced_black = -1;
    p->forced_quality = -1;
    p->forced_white = -1;
    p->rotate_fuji = 1;
    p->brightness = 1.0f;
    for (double& a : p->aberration) {
        a = 1.0;
    }
    p->gamma_params[0] = 0.45;
    p->gamma_params[1] = 4.5;
    p->output_space = 1;
    p->output_bits = 8;
    p->grey_box[2] = UINT32_MAX;
    p->grey_box[3] = UINT32_MAX;
    p->camera_matrix_mode = -1;
}

// The pointers keep their old values, so a second call without a new init would free the same
// blocks twice.
void free_raw_context(raw_context* p)
{
    free(p->maker_data);
    free(p->output_profile);
    free(p->pixels);
}

void report_out_of_memory(raw_context* p, const char* routine)
{
    char text[256];
    snprintf(text, sizeof text, "%s: Out of memory in %s\n", p->file_name, routine);
    writeMessage(p, text);
    throw raw_fatal_error{1};
}

void report_fatal(raw_context* p, int code, const char* what)
{
    char text[256];
    snprintf(text, sizeof text, "%s: %s\n", p->file_name, what);
    writeMessage(p, text);
    // The code is the caller's choice, while running out of memory throws 1 and a refusal 3.
    throw raw_fatal_error{code};
}

void report_refusal(raw_context* p, const char* text)
{
    // The text goes out as given, with no file name or line end added.
    writeMessage(p, text);
    throw raw_fatal_error{3};
}

void report_corrupt_data(raw_context* p)
{
    // Goes to stderr even when the record has an error buffer. The flag silences later calls until
    // the record is initialized again.
    if (!p->corrupt_reported) {
        fprintf(stderr, "%s: ", p->file_name);
        if (raw_eof(p)) {
            fputs("Unexpected end of file\n", stderr);
        } else {
            fprintf(stderr, "Corrupt data near 0x%" PRIx64 "\n",
                    static_cast<uint64_t>(static_cast<int64_t>(raw_tell(p))));
        }
    }
    p->corrupt_reported = 1;
}

void* raw_calloc(raw_context* p, size_t count, size_t size, const char* routine)
{
    // calloc may answer null for an empty request, which would pass for lack of memory; one byte
    // is allocated instead, so the result is never null and can be freed as usual.
    void* block = (count == 0 || size == 0) ? calloc(1, 1) : calloc(count, size);
    if (block == nullptr) {
        report_out_of_memory(p, routine);
    }
    return block;
}

}  // namespace raw
