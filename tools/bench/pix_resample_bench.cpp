// Resampling speed of the image library on a 4000 x 3000 true-colour picture:
// PixImage::ResizeTo to half and double size, every interpolation method of
// PixImage::InterpolatedColorAt over the same targets, and smooth drawing
// with PixImage::RenderToDC. Each figure is printed with its ratio to a
// reference measured in the same run: a plain nearest-neighbour loop of the
// same target size, or GDI's StretchDIBits for drawing.
//
// Usage: pix_resample_bench [width height]   (default 4000 3000)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "image/core/pix_image.h"
#include "image/core/pix_interpolation.h"
#include "utility/scoped_resource.h"

namespace {

// Indexed directly by the method number, so the order must follow the numbering that
// InterpolatedColorAt uses; slot 0 is an empty placeholder. The loop at the end of main looks
// names up without a bounds check, so raising kPixInterpolateLast needs a new entry here too.
const char* const kMethodNames[] = {
    "",           "nearest",         "bilinear",   "cubic B-spline", "cubic a=-1",      "bicubic a=-0.5",
    "Lanczos 6",  "box",             "smooth step", "smooth step .92", "sinc",          "Blackman",
    "Bessel",     "Gaussian",        "quadratic B-spline", "Mitchell-Netravali", "Catmull-Rom",
    "Hann sinc",  "power",
};

// Returns the shortest of the runs rather than the mean, because other load on the machine can
// only lengthen a run. With several runs this also discards the cost of a cold first pass.
double millisecondsOf(const std::function<void()>& work, int runs = 1)
{
    double best = 0.0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first run has to replace the initial 0.0; taking the minimum from the start would
        // leave the result at 0.
        best = i == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Smooth colour fields with some detail, so no kernel sees a flat area.
void paintSource(PixImage& image)
{
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // A fixed seed paints the same picture on every run of a given size, so timings and the final
    // checksum can be compared between runs.
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y) {
        BYTE* pixel = image.RowAddress(y);
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            noise = noise * 1103515245u + 12345u;
            pixel[0] = static_cast<BYTE>((x * 255) / width);
            pixel[1] = static_cast<BYTE>((y * 255) / height);
            // Each term is at most 63, so the sum peaks at 126 and fits the byte without wrapping.
            pixel[2] = static_cast<BYTE>(((x ^ y) & 0x3F) + ((noise >> 16) & 0x3F));
        }
    }
}

// Samples one byte in 4099, which keeps it cheap enough to run inside the timed loops: 36,000,000
// bytes take 8783 steps. As 4099 is not a multiple of 3, successive samples within a row move
// through the three colour channels.
uint64_t checksum(const BYTE* bytes, size_t size)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < size; i += 4099) {
        sum = sum * 31 + bytes[i];
    }
    return sum;
}

// Collects a checksum of the resampled pixels and is printed at the end of main, which gives the
// loops a visible result that the optimizer must keep.
uint64_t g_checksum = 0;

// The reference: for every target pixel copy the source pixel under its centre.
void nearestLoop(const PixImage& source, PixImage& target)
{
    const int32_t width = target.Width();
    const int32_t height = target.Height();
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        // Byte offsets are worked out once per column, leaving no arithmetic on x in the inner
        // loop. The cast truncates to a whole pixel before the multiplication by 3. Halving 4000
        // to 2000, x = 0 gives 1.0, pixel 1, offset 3; x = 1999 gives 3999, the last pixel, so the
        // index stays inside the row.
        columns[static_cast<size_t>(x)] = static_cast<int32_t>((x + 0.5) * source.Width() / width) * 3;
    }
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* from = source.RowAddress(static_cast<int32_t>((y + 0.5) * source.Height() / height));
        BYTE* to = target.RowAddress(y);
        for (int32_t x = 0; x < width; ++x, to += 3) {
            const BYTE* pixel = from + columns[static_cast<size_t>(x)];
            to[0] = pixel[0];
            to[1] = pixel[1];
            to[2] = pixel[2];
        }
    }
    // Part of the measured time, as in methodLoop. Starting at row 0 with biSizeImage bytes covers
    // the whole pixel block, row padding included.
    g_checksum += checksum(target.RowAddress(0), target.Header().biSizeImage);
}

// The resampling loop of PixImage::ResizeTo when growing, with any method:
// one lookup at each target pixel's centre mapped into the source.
void methodLoop(const PixImage& source, PixImage& target, int method)
{
    const int32_t width = target.Width();
    const int32_t height = target.Height();
    const float xScale = static_cast<float>(source.Width()) / static_cast<float>(width);
    const float yScale = static_cast<float>(source.Height()) / static_cast<float>(height);
    for (int32_t y = 0; y < height; ++y) {
        // Whole coordinates stand for pixel centres here, hence the half added before scaling and
        // taken off after. Halving maps 0 to 0.5, midway between source pixels 0 and 1. Doubling
        // maps 0 to -0.25 and, for 3000 source rows, 5999 to 2999.25, so the lookup must cope with
        // positions slightly outside the picture.
        const float sourceY = (static_cast<float>(y) + 0.5f) * yScale - 0.5f;
        BYTE* to = target.RowAddress(y);
        for (int32_t x = 0; x < width; ++x, to += 3) {
            const RGBQUAD color =
                source.InterpolatedColorAt((static_cast<float>(x) + 0.5f) * xScale - 0.5f, sourceY, method);
            // 24-bit DIB pixels are stored blue, green, red.
            to[0] = color.rgbBlue;
            to[1] = color.rgbGreen;
            to[2] = color.rgbRed;
        }
    }
    g_checksum += checksum(target.RowAddress(0), target.Header().biSizeImage);
}

// A memory DC over a 24-bit DIB section of the given size.
struct Canvas {
    // Declared before the DC so that it is destroyed after it: members go in reverse order.
    utility::ScopedGdiObject bitmap;
    utility::ScopedMemoryDc dc;
    HGDIOBJ previous = nullptr;
    // Points into the DIB section and belongs to the bitmap. Non-null also serves as the sign that
    // creation succeeded and the bitmap is selected.
    void* bits = nullptr;

    Canvas(int32_t width, int32_t height)
    {
        // Zeroing leaves biCompression at BI_RGB, for which biSizeImage may stay 0.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        dc.reset(CreateCompatibleDC(nullptr));
        bitmap.reset(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (bits != nullptr) {
            previous = SelectObject(dc.get(), bitmap.get());
        }
    }
    ~Canvas()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the original object
        // goes back before the members are released.
        if (bits != nullptr) {
            SelectObject(dc.get(), previous);
        }
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

void printRow(const char* name, int32_t width, int32_t height, double ms, double referenceMs, const char* reference)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", width, height);
    std::printf("%-40s %-10s %10.1f %9.2fx  %s\n", name, size, ms, ms / referenceMs, reference);
    // Shows each row as soon as its case finishes, even when the output is redirected and
    // buffered.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Both sizes must be given; a single argument leaves the two defaults in place.
    const int32_t width = argc >= 3 ? std::atoi(argv[1]) : 4000;
    const int32_t height = argc >= 3 ? std::atoi(argv[2]) : 3000;
    PixImage source(width, height, 24, 1);
    if (!source.HasDib()) {
        std::fprintf(stderr, "cannot create the %dx%d source: %s\n", width, height, source.LastError());
        return 1;
    }
    paintSource(source);
    std::printf("pix_resample_bench: %d x %d, 24 bits; times in ms, ratio = time / reference time\n", width, height);
    std::printf("%-40s %-10s %10s %10s  %s\n", "case", "target", "ms", "ratio", "reference");

    struct Target {
        const char* name;
        int32_t width;
        int32_t height;
    };
    const Target targets[] = {{"half", width / 2, height / 2}, {"double", width * 2, height * 2}};

    for (const Target& target : targets) {
        PixImage scratch(target.width, target.height, 24, 1);
        // The scratch picture is reused by all three runs and later by the methods, so the best
        // time reflects memory already touched.
        const double nearestMs = millisecondsOf([&] { nearestLoop(source, scratch); }, 3);
        char label[96];
        std::snprintf(label, sizeof(label), "reference nearest loop, %s", target.name);
        printRow(label, target.width, target.height, nearestMs, nearestMs, "itself");

        // ResizeTo allocates its result and touches every page of it for the
        // first time; so does this reference.
        const double freshNearestMs = millisecondsOf(
            [&] {
                // Created inside the timed work, so allocation, first page touches and release all
                // count.
                PixImage fresh(target.width, target.height, 24, 1);
                nearestLoop(source, fresh);
            },
            2);
        std::snprintf(label, sizeof(label), "reference nearest loop, new picture");
        printRow(label, target.width, target.height, freshNearestMs, nearestMs, "nearest loop");

        PixImage output(0);
        const double resizeMs = millisecondsOf([&] { source.ResizeTo(target.width, target.height, &output); }, 2);
        // Taken outside the timing, unlike the checksum within nearestLoop.
        g_checksum += checksum(output.RowAddress(0), output.Header().biSizeImage);
        std::snprintf(label, sizeof(label), "ResizeTo %s (%s)", target.name,
                      target.width < width ? "area average" : "bicubic");
        printRow(label, target.width, target.height, resizeMs, freshNearestMs, "nearest loop, new picture");

        Canvas canvas(target.width, target.height);
        Canvas sourceCanvas(width, height);
        if (canvas.bits != nullptr && sourceCanvas.bits != nullptr) {
            // A 24-bit DIB has no colour table, so the header at the start of the DIB is all that
            // GDI needs to read.
            const auto* info = reinterpret_cast<const BITMAPINFO*>(source.Dib());
            const auto stretch = [&](int mode) {
                SetStretchBltMode(canvas.dc.get(), mode);
                // Windows requires the brush origin to be set again after switching to HALFTONE,
                // or the brush may be misaligned.
                SetBrushOrgEx(canvas.dc.get(), 0, 0, nullptr);
                StretchDIBits(canvas.dc.get(), 0, 0, target.width, target.height, 0, 0, width, height,
                              source.RowAddress(0), info, DIB_RGB_COLORS, SRCCOPY);
                // GDI may batch calls; flushing makes the clock stop after the drawing is done,
                // not merely queued.
                GdiFlush();
            };
            const double gdiNearestMs = millisecondsOf([&] { stretch(COLORONCOLOR); }, 3);
            std::snprintf(label, sizeof(label), "reference GDI StretchDIBits COLORONCOLOR");
            printRow(label, target.width, target.height, gdiNearestMs, nearestMs, "nearest loop");
            const double gdiHalftoneMs = millisecondsOf([&] { stretch(HALFTONE); });
            std::snprintf(label, sizeof(label), "reference GDI StretchDIBits HALFTONE");
            printRow(label, target.width, target.height, gdiHalftoneMs, nearestMs, "nearest loop");

            const double drawMs = millisecondsOf([&] {
                source.RenderToDC(canvas.dc.get(), 0, 0, target.width, target.height, true);
                GdiFlush();
            });
            std::snprintf(label, sizeof(label), "RenderToDC smooth, %s", target.name);
            printRow(label, target.width, target.height, drawMs, gdiHalftoneMs, "GDI HALFTONE");
        }

        for (int method = kPixInterpolateFirst; method <= kPixInterpolateLast; ++method) {
            // A single run per method, so these figures carry more noise than the best-of-three
            // reference they are divided by.
            const double ms = millisecondsOf([&] { methodLoop(source, scratch, method); });
            std::snprintf(label, sizeof(label), "method %2d %s, %s", method, kMethodNames[method], target.name);
            printRow(label, target.width, target.height, ms, nearestMs, "nearest loop");
        }
    }
    std::printf("checksum %llx\n", static_cast<unsigned long long>(g_checksum));
    return 0;
}
