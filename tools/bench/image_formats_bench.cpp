// Decoding speed of the JPEG 2000 family, TGA and PNM: the same generated
// picture decoded through PixImage (format dispatch, decoder, DIB) and
// through a reference in the same run, alternately: OpenJPEG on its own
// (opj_decode into its component planes) for JP2, stb_image for TGA (24-bit
// raw and run-length, 32-bit raw) and binary PNM. Prints the best and median
// time of each and their ratio.
//
// Usage: image_formats_bench.exe [width height rounds [JP2|TGA|PNM]]
#include <windows.h>

#include <openjpeg-2.5/openjpeg.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_PNM
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/jpeg2000/jas_colour_in_plane.h"
#include "image/jpeg2000/jas_colour_layout.h"
#include "image/jpeg2000/jas_colour_rows.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/stream/pix_mem_file.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

double nowMs()
{
    return benchNowMs();
}

// Red, green, blue rows top first: smooth gradients with a little noise.
std::vector<uint8_t> makePicture(int width, int height)
{
    // The vector is sized once, three bytes a pixel, so the address of its data stays put while
    // the rows are written.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // A fixed seed makes each run produce the same picture, so that figures of different runs at
    // one size can be compared. The generator relies on unsigned wrap-around.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Three bits of the generator shifted down by 3 give -3 to 4. One value serves all
            // three channels of a pixel, and the clamps below keep sums such as 0 - 3 from
            // wrapping to a bright byte.
            const int noise = static_cast<int>((seed >> 16) & 7) - 3;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
            // Blue is a checkerboard of 64-pixel squares at 0 and 200, which adds hard edges to
            // the smooth red and green. At x = 64, y = 0 the sum is 1, so the square is bright; at
            // x = 64, y = 64 it is 2, so it is dark.
            p[2] = static_cast<uint8_t>(std::clamp(((x / 64 + y / 64) % 2) * 200 + noise, 0, 255));
        }
    }
    return rgb;
}

// ---- OpenJPEG memory streams ----
struct MemoryStream {
    std::string* bytes;
    size_t position;
};

// Hands over at most what is left, so the last read may be short. At the end it returns -1 rather
// than 0, since that is how OpenJPEG recognises the end of a stream.
OPJ_SIZE_T readMemory(void* out, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const size_t left = stream->bytes->size() - stream->position;
    if (left == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const size_t n = std::min(left, static_cast<size_t>(count));
    std::memcpy(out, stream->bytes->data() + stream->position, n);
    stream->position += n;
    return n;
}

OPJ_SIZE_T writeMemory(void* in, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // The string grows only when the write passes its end. After a seek backwards, as when the
    // encoder fills in a length it did not know earlier, the bytes already there are overwritten
    // in place.
    if (stream->bytes->size() < stream->position + count) {
        stream->bytes->resize(stream->position + count);
    }
    std::memcpy(&(*stream->bytes)[stream->position], in, count);
    stream->position += count;
    return count;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    stream->position += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T offset, void* user)
{
    static_cast<MemoryStream*>(user)->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

// Wires a MemoryStream to an OpenJPEG stream with a 64 KB buffer. The caller destroys the result
// with opj_stream_destroy and keeps the MemoryStream alive until then.
opj_stream_t* memoryStream(MemoryStream& memory, bool input)
{
    opj_stream_t* stream = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    // The null free function leaves the MemoryStream to its owner, here a local variable of the
    // caller, when the stream is destroyed.
    opj_stream_set_user_data(stream, &memory, nullptr);
    if (input) {
        // OpenJPEG cannot ask a callback for the size of the data, so the length is given up front
        // for its checks of how many bytes remain.
        opj_stream_set_user_data_length(stream, memory.bytes->size());
        opj_stream_set_read_function(stream, readMemory);
    } else {
        opj_stream_set_write_function(stream, writeMemory);
    }
    opj_stream_set_skip_function(stream, skipMemory);
    opj_stream_set_seek_function(stream, seekMemory);
    return stream;
}

// A JP2 file of the picture: lossless (5-3 wavelet) or lossy at 20:1.
std::string encodeJp2(const std::vector<uint8_t>& rgb, int width, int height, bool lossy)
{
    opj_image_cmptparm_t parameters[3] = {};
    for (auto& component : parameters) {
        component.dx = component.dy = 1;
        component.w = static_cast<OPJ_UINT32>(width);
        component.h = static_cast<OPJ_UINT32>(height);
        component.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
    // The picture's extent on the reference grid is set apart from the component sizes; with dx
    // and dy of 1 both have the same numbers.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    // Interleaved bytes are spread into OpenJPEG's three separate planes of 32-bit samples.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            image->comps[c].data[i] = rgb[i * 3 + c];
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // Turns on the colour transform across the three components, for the lossless file as well as
    // the lossy one.
    settings.tcp_mct = 1;
    if (lossy) {
        settings.irreversible = 1;
        settings.tcp_numlayers = 1;
        // The rate is a compression ratio: 2048 x 1536 x 3 is 9437184 bytes, so 20 aims at about
        // 460 KB. It takes effect through the single layer and the rate allocation chosen around
        // it.
        settings.tcp_rates[0] = 20;
        settings.cp_disto_alloc = 1;
    }
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &settings, image);
    std::string bytes;
    MemoryStream memory{&bytes, 0};
    opj_stream_t* stream = memoryStream(memory, false);
    // The three steps must run in this order, and a failing one skips the rest. The clean-up below
    // runs either way, and an empty string tells the caller of the failure.
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? bytes : std::string();
}

// Each call sets up a new codec and stream, so their cost is part of the reference time. The
// planes are freed unread: no conversion to a bitmap is included.
bool decodeOpenJpegDirect(std::string& file)
{
    MemoryStream memory{&file, 0};
    opj_stream_t* stream = memoryStream(memory, true);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    // Stays null if the header cannot be read, which opj_image_destroy accepts.
    opj_image_t* image = nullptr;
    const bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
                    opj_end_decompress(codec, stream);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return ok;
}

// ---- TGA and PNM files ----
std::string tgaFile(const std::vector<uint8_t>& rgb, int width, int height, bool runLength)
{
    std::string file(18, '\0');
    file[2] = static_cast<char>(runLength ? 10 : 2);
    // Sizes are stored low byte first: 2048 becomes 0x00, 0x08.
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 24;
    file[17] = 0x20;  // top row first
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &rgb[static_cast<size_t>(y) * width * 3];
        auto bgr = [&](int x) { return std::string{char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])}; };
        if (!runLength) {
            for (int x = 0; x < width; ++x) {
                file += bgr(x);
            }
            continue;
        }
        // Packets are formed within one row and never cross into the next, as x starts afresh for
        // each row.
        for (int x = 0; x < width;) {
            int run = 1;
            // A packet's count has seven bits holding the length less one, hence the limit of 128
            // pixels.
            while (x + run < width && run < 128 && bgr(x + run) == bgr(x)) {
                ++run;
            }
            if (run > 1) {
                // The high bit marks a run: five equal pixels give 0x84 and one colour, 128 give
                // 0xFF.
                file += static_cast<char>(0x80 | (run - 1));
                file += bgr(x);
                x += run;
                continue;
            }
            int raw = 1;
            // A raw packet grows while neighbours differ, so it takes in the first pixel of a run
            // that follows. A B B B becomes a raw packet of A B, then a run of two B.
            while (x + raw < width && raw < 128 && bgr(x + raw) != bgr(x + raw - 1)) {
                ++raw;
            }
            file += static_cast<char>(raw - 1);
            for (int k = 0; k < raw; ++k) {
                file += bgr(x + k);
            }
            x += raw;
        }
    }
    return file;
}

// Raw 32-bit: the picture's colours with an alpha ramp across each row.
std::string tgaAlphaFile(const std::vector<uint8_t>& rgb, int width, int height)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;  // top row first, 8 alpha bits
    file.reserve(18 + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint8_t* p = &rgb[i * 3];
        // The ramp starts at 0 on each row and stops just short of 255: at width 2048 the last
        // pixel gets 2047 * 255 / 2048 = 254.
        file += {char(p[2]), char(p[1]), char(p[0]), char(i % static_cast<size_t>(width) * 255 / width)};
    }
    return file;
}

// Binary PNM holds red, green, blue rows from the top, the same layout as the picture, so the
// pixels are appended in one piece after the text header.
std::string ppmFile(const std::vector<uint8_t>& rgb, int width, int height)
{
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           std::string(reinterpret_cast<const char*>(rgb.data()), rgb.size());
}

// The file sits in a memory stream made once, as the references read it
// from memory; each round starts again from its beginning.
class OurDecoder {
public:
    OurDecoder(const std::string& file, uint32_t typeId) : typeId_(typeId)
    {
        benchFillStream(stream_, file);
    }

    bool operator()()
    {
        // The previous decode has moved the stream's position, so without this only the first call
        // would start at the beginning of the file.
        stream_.SeekTo(0, PixFile::kFromStart);
        // A new image for each call puts its allocation and release inside the measured time.
        PixImage image(0);
        if (!image.Decode(&stream_, typeId_)) {
            std::printf("PixImage decode failed: %s\n", image.LastError());
            return false;
        }
        return true;
    }

private:
    PixMemFile stream_;
    uint32_t typeId_;
};

bool decodeStb(const std::string& file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 0 keeps the file's own channel count, so stb_image does no added conversion:
    // 24-bit files give three channels and 32-bit ones four.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                            static_cast<int>(file.size()), &width, &height, &channels, 0);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

struct Figures {
    double best = 1e30;
    double median = 0;
};

// Takes its own copy to sort, so the caller's vector keeps the order of the rounds, which
// pairedRatio needs. The list must not be empty. For an even count the median is the upper middle
// value: of four times, the third smallest.
Figures summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// Median of each round's ours / theirs.
double pairedRatio(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        // A reference time of zero counts as ratio 0 instead of a division by zero.
        ratios.push_back(theirs[i] > 0 ? ours[i] / theirs[i] : 0);
    }
    return summarise(ratios).median;
}

// Where the time of our JP2 decode goes beside OpenJPEG's own decode:
// our reading through OpenJPEG into component planes, then the bitmap
// (created fresh, so its first touch is counted) filled from the planes,
// the same filling once more into the bitmap already touched, and the
// bitmap built inside the first component's plane, as the decoder does.
void jp2Stages(const std::string& file, int rounds)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    std::vector<double> library;
    std::vector<double> fresh;
    std::vector<double> warm;
    std::vector<double> inPlane;
    for (int i = 0; i < rounds; ++i) {
        stream.SeekTo(0, PixFile::kFromStart);
        // The raster is read anew in each round, because the last stage overwrites its first
        // plane.
        JasRaster raster;
        std::string error;
        double start = nowMs();
        if (!jasReadOpenJpeg(stream, JasFormat::Jp2, false, raster, error) || raster.components.size() != 3) {
            std::printf("  stages: reading failed\n");
            return;
        }
        library.push_back(nowMs() - start);
        const JasComponent& first = raster.components[0];
        const JasColourLayout layout = *jasColourLayout(raster);
        start = nowMs();
        PixImage bitmap(first.width, first.height, 24, 11);
        jasStoreColourRows(layout, raster.ycc, bitmap.Info().pixelData, bitmap.Info().rowStride);
        fresh.push_back(nowMs() - start);
        start = nowMs();
        // The same call as before on the same bitmap; the gap between the two times is the cost of
        // creating the bitmap and first touching its memory.
        jasStoreColourRows(layout, raster.ycc, bitmap.Info().pixelData, bitmap.Info().rowStride);
        warm.push_back(nowMs() - start);
        start = nowMs();
        // The bitmap rows are written over the very samples they are made from, so this stage has
        // to come last: the two fills above still need the plane intact.
        auto* plane = reinterpret_cast<BYTE*>(const_cast<int32_t*>(first.samples));
        const std::optional<size_t> rowsOffset =
            jasColourRowsOffsetInPlane(first.width, first.height, reinterpret_cast<uintptr_t>(plane));
        // Without a usable offset the function returns before the summary, so none of the stages
        // are printed.
        if (!rowsOffset) {
            std::printf("  stages: the picture is too narrow for its own plane\n");
            return;
        }
        jasStoreColourRowsInPlane(layout, raster.ycc, plane, *rowsOffset);
        inPlane.push_back(nowMs() - start);
    }
    std::printf("%-22s stages (medians): OpenJPEG into planes %.1f ms, new bitmap filled %.2f ms, "
                "touched bitmap filled %.2f ms, bitmap built in the first plane %.2f ms\n",
                "", summarise(library).median, summarise(fresh).median, summarise(warm).median,
                summarise(inPlane).median);
}

// Alternates the two decoders `rounds` times after one warm-up each.
bool compare(const char* name, const char* referenceName, int rounds, const std::function<bool()>& ours,
             const std::function<bool()>& reference)
{
    // The warm-up is also the only check of success: the results of the timed calls are ignored.
    // If ours fails, the reference is not run.
    if (!ours() || !reference()) {
        std::printf("%s: a decoder failed\n", name);
        return false;
    }
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    std::vector<double> ourCpu;
    std::vector<double> referenceCpu;
    for (int i = 0; i < rounds; ++i) {
        // Ours and the reference run back to back in each round, so a drift in machine speed
        // affects both, and index i of the four lists belongs to the same round.
        double start = nowMs();
        double cpuStart = benchProcessCpuMs();
        ours();
        ourTimes.push_back(nowMs() - start);
        ourCpu.push_back(benchProcessCpuMs() - cpuStart);
        start = nowMs();
        cpuStart = benchProcessCpuMs();
        reference();
        referenceTimes.push_back(nowMs() - start);
        referenceCpu.push_back(benchProcessCpuMs() - cpuStart);
    }
    const Figures a = summarise(ourTimes);
    const Figures b = summarise(referenceTimes);
    // Ratios are ours over the reference, so a figure above 1 means that PixImage took longer.
    std::printf("%-22s PixImage best %8.2f ms median %8.2f ms | %-14s best %8.2f ms median %8.2f ms | ratio %.2fx "
                "(median %.2fx)\n",
                name, a.best, a.median, referenceName, b.best, b.median, a.best / b.best, a.median / b.median);
    // On a busy machine CPU time and each round's own ratio are the steadier
    // figures; the process's, so that work a decoder hands to a thread counts.
    std::printf("%-22s process CPU median %.1f ms vs %.1f ms, ratio %.2fx; median of the rounds %.2fx wall, "
                "%.2fx CPU\n",
                "",
                summarise(ourCpu).median, summarise(referenceCpu).median,
                summarise(ourCpu).median / summarise(referenceCpu).median, pairedRatio(ourTimes, referenceTimes),
                pairedRatio(ourCpu, referenceCpu));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Width and height count only as a pair: with a single argument both keep their defaults.
    const int width = argc > 2 ? std::atoi(argv[1]) : 2048;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1536;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    // Only the cases whose name starts so (JP2, TGA, PNM), when given.
    const std::string only = argc > 4 ? argv[4] : "";
    // atoi gives 0 for text that is not a number, which ends here too. The upper limit is what the
    // two-byte sizes in the TGA header can hold.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || rounds <= 0) {
        std::printf("usage: image_formats_bench.exe [width height rounds [JP2|TGA|PNM]]\n");
        return 2;
    }
    // A prefix test: an empty filter matches every case, and "TGA r" matches both "TGA raw" and
    // "TGA run-length".
    const auto wanted = [&](const std::string& name) { return name.compare(0, only.size(), only) == 0; };
    const std::vector<uint8_t> rgb = makePicture(width, height);
    std::printf("picture %d x %d RGB, %d rounds each, decoders alternating\n", width, height, rounds);

    bool ok = true;
    for (bool lossy : {false, true}) {
        const std::string name = std::string("JP2 ") + (lossy ? "lossy" : "lossless");
        if (!wanted(name)) {
            continue;
        }
        std::string jp2 = encodeJp2(rgb, width, height, lossy);
        if (jp2.empty()) {
            std::printf("OpenJPEG could not encode the picture\n");
            return 1;
        }
        const std::string title = name + " (" + std::to_string(jp2.size() / 1024) + " KB)";
        OurDecoder ours(jp2, 11);
        // compare stands to the left of ok, so it runs even after an earlier case has failed, and
        // one failure still decides the exit code.
        ok = compare(title.c_str(), "OpenJPEG", rounds, [&] { return ours(); },
                     [&] { return decodeOpenJpegDirect(jp2); }) && ok;
        // The stages are only informative: a failure there prints a line but leaves the exit code
        // alone.
        jp2Stages(jp2, rounds);
    }
    struct Case {
        const char* name;
        std::string file;
        uint32_t typeId;
    };
    // All four files are built before the filter is applied, so they take time and memory even
    // when only JP2 is asked for, though outside the timed rounds.
    const Case cases[] = {{"TGA raw", tgaFile(rgb, width, height, false), 7},
                          {"TGA run-length", tgaFile(rgb, width, height, true), 7},
                          {"TGA 32-bit raw", tgaAlphaFile(rgb, width, height), 7},
                          {"PNM P6", ppmFile(rgb, width, height), 14}};
    for (const Case& row : cases) {
        if (!wanted(row.name)) {
            continue;
        }
        const double start = nowMs();
        // Constructing the decoder is what copies the file into its memory stream, so timing the
        // constructor gives the cost of the copy.
        OurDecoder ours(row.file, row.typeId);
        const double streamMs = nowMs() - start;
        ok = compare(row.name, "stb_image", rounds, [&] { return ours(); }, [&] { return decodeStb(row.file); }) && ok;
        // Outside the rounds: what each of our rounds paid when it copied the file itself.
        std::printf("  %-20s copying the file into a memory stream: %.2f ms (once)\n", "", streamMs);
    }
    return ok ? 0 : 1;
}
