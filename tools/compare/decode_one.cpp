/*
 * Decodes one picture in the current process and prints one report line with the verdict, size,
 * digest, processor time and peak memory. In the largest mode the metafile is first stretched in
 * memory and written to a temporary file, since the decoder is given a path. Refusals and failed
 * preparation become verdicts in the same line, so the exit code is 0 for them as well.
 */
#include "decode_one.h"

#include <windows.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "decode_modes.h"
#include "image/core/pix_image.h"
#include "picture_digest.h"
#include "process_usage.h"
#include "report_line.h"
#include "support/metafile_picture_box.h"

namespace {

// A temporary file deleted when it goes out of scope.
class TemporaryFile {
public:
    // Leaves ready() false if any step fails, so callers must check it before using path().
    explicit TemporaryFile(const std::string& bytes)
    {
        wchar_t folder[MAX_PATH];
        wchar_t name[MAX_PATH];
        if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"cmp", 0, name) == 0) {
            return;
        }
        // GetTempFileNameW has already created the file, so the path is kept before writing; the
        // destructor then deletes it even when the write fails.
        path_ = name;
        FILE* file = _wfopen(name, L"wb");
        const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
        // write. The file is closed even after a short write.
        if (file == nullptr || std::fclose(file) != 0 || !written) {
            written_ = false;
            return;
        }
        written_ = true;
    }
    ~TemporaryFile()
    {
        if (!path_.empty()) {
            DeleteFileW(path_.c_str());
        }
    }
    // A copy would delete the file while the other object still uses it.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool ready() const { return written_; }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    bool written_ = false;
};

int screenPixelsPerInch()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::string formatted(const char* format, ...)
{
    // Longer text is cut to 127 characters; the formats used here stay far below that.
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// Decodes into `line`'s verdict, picture and hash. The image is released
// before the line is printed: a crash in its release is reported as a crash.
void decodeInto(ReportLine& line, const std::wstring& path)
{
    auto image = std::make_unique<PixImage>();
    if (!image->DecodeFromFile(path.c_str(), 0)) {
        line.verdict = image->LastError()[0] != '\0' ? image->LastError() : "refused without a message";
        return;
    }
    line.verdict = "ok";
    // Width, height and bits per pixel, such as 640x480x24.
    line.picture = formatted("%dx%dx%u", image->Width(), image->Height(), image->BitCount());
    line.hash = formatted("%016" PRIx64, pictureDigest(*image));
}

}  // namespace

int decodeAndReport(const std::wstring& path, const std::string& mode)
{
    // Wine spends a few hundred ms of the process's time starting it: only
    // what the decode adds is the decode's.
    const ProcessUsage before = currentProcessUsage();
    ReportLine line{path, mode, {}};
    if (mode == kLargestMode) {
        const std::string stretched =
            image_test::stretchedMetafile(readWholeFile(path), kLargestSide, screenPixelsPerInch());
        if (stretched.empty()) {
            line.verdict = "not a metafile with a picture size";
        } else {
            // Lives until the end of this block, so the file is still there throughout the decode.
            TemporaryFile copy(stretched);
            if (copy.ready()) {
                decodeInto(line, copy.path());
            } else {
                line.verdict = "the stretched copy could not be written";
            }
        }
    } else {
        decodeInto(line, path);
    }
    // Taken before printing, so the output does not count towards the figures.
    const ProcessUsage after = currentProcessUsage();
    line.processorMs = formatted("%" PRIu64, after.processorMs - before.processorMs);
    // The peak covers the whole process, start included, as a peak cannot be split by subtraction
    // the way processor time is; 1572864 bytes print as 1.5.
    line.peakMiB = formatted("%.1f", static_cast<double>(after.peakBytes) / (1024.0 * 1024.0));
    printReportLine(line);
    return 0;
}
