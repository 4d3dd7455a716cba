// Camera raw decoding speed: a synthetic Bayer DNG (14-bit, lossless JPEG
// tiles of 256 x 256) of width x height pixels, decoded stage by stage:
// identify, load (the lossless JPEG decoder; also of the same frame in one
// stream that every tile names, against the tiled file's load), scale, the
// four interpolations (bilinear, VNG, PPG, AHD) each from the same mosaic,
// the wavelet denoise of the half-size mosaic, colour conversion, copy into
// the picture. The interpolations and the denoise are also given in
// megapixels per second (of the full picture). The loader and the bilinear
// pass are timed against simple references in the same run: a lossless JPEG
// decoder that walks the canonical code bit by bit, and a bilinear pass that
// looks up every neighbour's colour. Last, in processor time, the load and
// the whole decode of a plain DNG in the widest tiles a 4000 x 3000 frame
// may have, against the same frame in one strip, and the whole decode of 150
// tiles that name one
// lossless JPEG stream whose header holds 250,000 empty segments, against
// the file whose one tile names it; and of 655,360 tiles of one sample that
// take turns between two streams declaring rows of 65,000 columns, against
// the same tiles all naming one of them.
//
// Usage: raw_decode_bench.exe [width height rounds [plain-tiles|segments|turns]]
//        (default 6000 4000 3; the last runs that stage alone, `rounds` times)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/raw/bits/lossless_jpeg.h"
#include "image/raw/context/pixfile_stream.h"
#include "image/raw/context/pixfile_window.h"
#include "image/raw/identify/identify.h"
#include "image/raw/loaders/raw_store.h"
#include "image/raw/output/output_rows.h"
#include "image/raw/output/output_stage.h"
#include "image/raw/process/interpolate.h"
#include "image/raw/process/mosaic_corrections.h"
#include "image/raw/process/white_balance.h"
#include "image/raw/run_order.h"
#include "image/stream/pix_mem_file.h"
#include "support/little_endian.h"
#include "support/raw_file_writer.h"
#include "support/tiff_directory.h"
#include "tools/bench/bench_clock.h"
#include "tools/bench/bench_files.h"

namespace {

struct Timings {
    double identify = 1e30, load = 1e30, scale = 1e30, bilinear = 1e30, vng = 1e30, ppg = 1e30, ahd = 1e30,
           denoise = 1e30, convert = 1e30, copy = 1e30;
    double referenceLoad = 1e30, referenceBilinear = 1e30, rowsOnly = 1e30;
    double oneFrameLoad = 1e30;
};

void keepBest(double& best, double value)
{
    best = std::min(best, value);
}

// The reference lossless JPEG decoder: reads one stream of the bench's own
// writer (one table, predictor 1) a bit at a time, matching the code by its
// length and value.
class ReferenceLjpeg {
public:
    ReferenceLjpeg(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Answers the number of samples decoded.
    size_t decode()
    {
        size_t at = 2;
        int columns = 0, rows = 0, components = 0, precision = 0;
        std::vector<int> lengths;
        std::vector<int> symbols;
        while (at + 4 <= size_) {
            const int marker = data_[at] << 8 | data_[at + 1];
            const int length = data_[at + 2] << 8 | data_[at + 3];
            const uint8_t* seg = data_ + at + 4;
            if (marker == 0xFFC3) {
                precision = seg[0];
                rows = seg[1] << 8 | seg[2];
                columns = seg[3] << 8 | seg[4];
                components = seg[5];
            } else if (marker == 0xFFC4) {
                int k = 0;
                for (int len = 1; len <= 16; ++len) {
                    for (int n = 0; n < seg[1 + len - 1]; ++n) {
                        lengths.push_back(len);
                        symbols.push_back(seg[17 + k++]);
                    }
                }
            }
            at += 2 + length;
            if (marker == 0xFFDA) {
                break;
            }
        }
        // Canonical codes in table order.
        std::vector<uint32_t> codes(lengths.size());
        uint32_t code = 0;
        int len = lengths.empty() ? 0 : lengths[0];
        for (size_t i = 0; i < lengths.size(); ++i) {
            while (len < lengths[i]) {
                code <<= 1;
                ++len;
            }
            codes[i] = code++;
        }
        position_ = at;
        std::vector<int> previous(static_cast<size_t>(columns) * components, 0);
        std::vector<int> current(previous.size(), 0);
        size_t decoded = 0;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                for (int c = 0; c < components; ++c) {
                    uint32_t value = 0;
                    int bits = 0;
                    int symbol = -1;
                    while (symbol < 0 && bits < 16) {
                        value = value << 1 | bit();
                        ++bits;
                        for (size_t i = 0; i < codes.size(); ++i) {
                            if (lengths[i] == bits && codes[i] == value) {
                                symbol = symbols[i];
                                break;
                            }
                        }
                    }
                    int diff = 0;
                    if (symbol > 0 && symbol < 16) {
                        for (int b = 0; b < symbol; ++b) {
                            diff = diff << 1 | bit();
                        }
                        if (!(diff & (1 << (symbol - 1)))) {
                            diff -= (1 << symbol) - 1;
                        }
                    } else if (symbol == 16) {
                        diff = -32768;
                    }
                    const size_t index = static_cast<size_t>(col) * components + c;
                    const int pred = col ? current[index - components] : (row ? previous[index] : 1 << (precision - 1));
                    current[index] = (pred + diff) & 0xFFFF;
                    ++decoded;
                }
            }
            std::swap(previous, current);
        }
        return decoded;
    }

private:
    int bit()
    {
        if (count_ == 0) {
            byte_ = position_ < size_ ? data_[position_++] : 0xFF;
            if (byte_ == 0xFF && position_ < size_ && data_[position_] == 0) {
                ++position_;
            }
            count_ = 8;
        }
        --count_;
        return (byte_ >> count_) & 1;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    int byte_ = 0;
    int count_ = 0;
};

// The reference bilinear pass: every missing colour is the mean of the 3 x 3
// neighbours of that colour, each colour looked up as it is met.
void referenceBilinear(raw::raw_context* p)
{
    const int width = p->width;
    for (int row = 1; row < p->height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            const unsigned own = raw::cfa_colour_at(p, row, col);
            unsigned sum[4] = {}, count[4] = {};
            for (int y = -1; y <= 1; ++y) {
                for (int x = -1; x <= 1; ++x) {
                    if (y || x) {
                        const unsigned colour = raw::cfa_colour_at(p, row + y, col + x);
                        sum[colour] += p->pixels[(row + y) * width + col + x][colour];
                        ++count[colour];
                    }
                }
            }
            for (unsigned c = 0; c < 3; ++c) {
                if (c != own && count[c]) {
                    p->pixels[row * width + col][c] = static_cast<uint16_t>(sum[c] / count[c]);
                }
            }
        }
    }
}

// The widest uncompressed tiles the decoder takes over a 4000 x 3000 frame
// (4096 x 256, their padding read with every row), and the same frame in one
// strip, as the reference.
constexpr int kWideFrameWidth = 4000;
constexpr int kWideFrameHeight = 3000;
constexpr int kWideTileWidth = 4096;
constexpr int kWideTileHeight = 256;

image_test::DngSpec plainFrame(int tileWidth, int tileHeight)
{
    image_test::DngSpec spec;
    spec.width = kWideFrameWidth;
    spec.height = kWideFrameHeight;
    spec.bits = 16;
    spec.compression = 1;
    spec.tileWidth = tileWidth;
    spec.tileHeight = tileHeight;
    spec.samples.resize(static_cast<size_t>(spec.width) * spec.height);
    for (size_t i = 0; i < spec.samples.size(); ++i) {
        spec.samples[i] = static_cast<uint16_t>(256 + (i * 2654435761u >> 20) % 16000);
    }
    return spec;
}

// One lossless JPEG stream of a 960 x 640 frame whose header holds 250,000
// empty segments, named by the one tile of its file, and by each of 150
// tiles of 64 x 64.
image_test::DngSpec segmentedFrame(int tileWidth, int tileHeight)
{
    image_test::DngSpec spec;
    spec.width = 960;
    spec.height = 640;
    spec.bits = 14;
    spec.compression = 7;
    spec.tileWidth = tileWidth;
    spec.tileHeight = tileHeight;
    spec.tilesNameOneFrame = true;
    spec.jpegEmptySegments = 250000;
    spec.samples.resize(static_cast<size_t>(spec.width) * spec.height);
    for (size_t i = 0; i < spec.samples.size(); ++i) {
        spec.samples[i] = static_cast<uint16_t>(256 + (i * 2654435761u >> 20) % 12000);
    }
    return spec;
}

// Processor time of one whole decode, as a user's program asks for it, and
// the refusal if there is one.
struct TimedDecode {
    double ms = 0;
    std::string error;
};

TimedDecode decodeCpuMs(const std::string& file)
{
    PixMemFile stream;
    benchFillStream(stream, file);
    PixImage image;
    TimedDecode timed;
    const double start = benchThreadCpuMs();
    const bool decoded = image.Decode(&stream, 19);
    timed.ms = benchThreadCpuMs() - start;
    if (!decoded) {
        timed.error = image.LastError();
    }
    return timed;
}

struct Session {
    std::unique_ptr<raw::raw_context> context = std::make_unique<raw::raw_context>();
    PixMemFile stream;
    std::optional<raw::PixFileWindow> window;
    raw::raw_stream_ops table{};
    char error[256] = {};

    explicit Session(const std::string& bytes)
    {
        benchFillStream(stream, bytes);
        raw::raw_context* p = context.get();
        raw::init_raw_context(p);
        p->forced_quality = 0;
        p->file_name = "PixImageRAW";
        p->error_text = error;
        p->error_text_size = sizeof error;
        window.emplace(stream);
        raw::attach_pixfile_stream(&table, &*window, p);
    }
    ~Session() { raw::free_raw_context(context.get()); }
};

// Processor time of identifying a file and loading its raw samples: where a
// layout of tiles or strips makes its difference.
double loadCpuMs(const std::string& file)
{
    Session session(file);
    raw::raw_context* p = session.context.get();
    const double start = benchThreadCpuMs();
    raw::identify_raw_file(p);
    raw::prepare_and_load(p);
    return benchThreadCpuMs() - start;
}

// The wide tiles and the strip in turn, so that both meet the same state of
// the machine: their load, and their whole decode.
void benchPlainTiles(int rounds)
{
    const std::string wideTiles = image_test::writeDng(plainFrame(kWideTileWidth, kWideTileHeight));
    const std::string strip = image_test::writeDng(plainFrame(0, 0));
    double tilesLoad = 1e30, stripLoad = 1e30, tilesDecode = 1e30, stripDecode = 1e30;
    for (int round = 0; round < rounds; ++round) {
        keepBest(tilesLoad, loadCpuMs(wideTiles));
        keepBest(stripLoad, loadCpuMs(strip));
        keepBest(tilesDecode, decodeCpuMs(wideTiles).ms);
        keepBest(stripDecode, decodeCpuMs(strip).ms);
    }
    printf("plain %dx%d tiles on %dx%d (processor time): load %.1f ms, %.2fx the same frame in one strip (%.1f ms); "
           "whole decode %.1f ms, %.2fx (%.1f ms)\n",
           kWideTileWidth, kWideTileHeight, kWideFrameWidth, kWideFrameHeight, tilesLoad, tilesLoad / stripLoad,
           stripLoad, tilesDecode, tilesDecode / stripDecode, stripDecode);
}

void benchSegmentedTiles(int rounds)
{
    const std::string oneTileFile = image_test::writeDng(segmentedFrame(960, 640));
    const std::string tilesFile = image_test::writeDng(segmentedFrame(64, 64));
    double oneTile = 1e30;
    double tiles = 1e30;
    std::string error;
    for (int round = 0; round < rounds; ++round) {
        keepBest(oneTile, decodeCpuMs(oneTileFile).ms);
        const TimedDecode decode = decodeCpuMs(tilesFile);
        keepBest(tiles, decode.ms);
        error = decode.error;
    }
    printf("150 tiles over one stream of 250,000 empty segments (%.1f MB), whole decode (processor time): %.1f ms "
           "(%s), %.2fx the file whose one tile names the stream (%.1f ms)\n",
           tilesFile.size() / 1e6, tiles, error.empty() ? "decoded" : error.c_str(), tiles / oneTile, oneTile);
}

// A 1024 x 640 frame in tiles of one sample (a table of 2.6 MB) whose
// offsets name two one-sample streams at the file's end, in turn or (with
// `turns` false) the first alone; both streams' frames declare one row of
// `columns`.
std::string tilesOverTwoStreams(uint16_t columns, bool turns)
{
    image_test::DngSpec frame;
    frame.width = 1024;
    frame.height = 640;
    frame.compression = 7;
    frame.tileWidth = 1;
    frame.tileHeight = 1;
    frame.tilesNameOneFrame = true;
    frame.jpegComponents = 1;
    frame.samples.assign(static_cast<size_t>(frame.width) * frame.height, 0x1234);
    std::string file = image_test::writeDng(frame);
    uint32_t streams[2] = {};
    for (uint32_t& stream : streams) {
        stream = static_cast<uint32_t>(file.size());
        std::string bytes = image_test::encodeLosslessJpeg({0x1234}, 1, 1, 1, 16, 1);
        // SOI, then SOF3: marker, length, precision, rows, columns (big-endian).
        bytes[9] = static_cast<char>(columns >> 8);
        bytes[10] = static_cast<char>(columns & 0xFF);
        file += bytes;
    }
    const size_t entry = image_test::firstDirectoryEntry(file, 324);
    const uint32_t tiles = image_test::readLe(file, entry + 4, 4);
    const uint32_t table = image_test::readLe(file, entry + 8, 4);
    for (uint32_t tile = 0; tile < tiles; ++tile) {
        file.replace(table + 4 * static_cast<size_t>(tile), 4, image_test::le32(streams[turns ? tile % 2 : 0]));
    }
    return file;
}

void benchStreamsInTurn(int rounds)
{
    const std::string wideTurns = tilesOverTwoStreams(65000, true);
    const std::string narrowTurns = tilesOverTwoStreams(1, true);
    const std::string wideOne = tilesOverTwoStreams(65000, false);
    TimedDecode turns{1e30, {}};
    TimedDecode narrow{1e30, {}};
    TimedDecode one{1e30, {}};
    const auto keepBestDecode = [](TimedDecode& best, const std::string& file) {
        const TimedDecode decode = decodeCpuMs(file);
        if (decode.ms < best.ms) {
            best = decode;
        }
    };
    for (int round = 0; round < rounds; ++round) {
        keepBestDecode(turns, wideTurns);
        keepBestDecode(narrow, narrowTurns);
        keepBestDecode(one, wideOne);
    }
    const auto verdict = [](const TimedDecode& decode) {
        return decode.error.empty() ? std::string("decoded") : decode.error;
    };
    printf("655,360 one-sample tiles over two streams of rows of 65,000 columns (%.1f MB), whole decode "
           "(processor time): in turn %.1f ms (%s), %.3fx the tiles all naming one (%.1f ms, %s); over streams "
           "of one column in turn %.1f ms (%s)\n",
           wideTurns.size() / 1e6, turns.ms, verdict(turns).c_str(), turns.ms / one.ms, one.ms,
           verdict(one).c_str(), narrow.ms, verdict(narrow).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int width = argc > 2 ? atoi(argv[1]) : 6000;
    const int height = argc > 2 ? atoi(argv[2]) : 4000;
    const int rounds = argc > 3 ? atoi(argv[3]) : 3;
    const std::string only = argc > 4 ? argv[4] : "";
    if (only == "plain-tiles") {
        benchPlainTiles(rounds);
        return 0;
    }
    if (only == "segments") {
        benchSegmentedTiles(rounds);
        return 0;
    }
    if (only == "turns") {
        benchStreamsInTurn(rounds);
        return 0;
    }
    image_test::DngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = 14;
    spec.white = 16383;
    spec.black = 256;
    spec.compression = 7;
    spec.tileWidth = 256;
    spec.tileHeight = 256;
    spec.samples.resize(static_cast<size_t>(width) * height);
    uint32_t noise = 1;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            noise = noise * 1664525u + 1013904223u;
            const int base = 256 + (row * 7 + col * 3) % 12000 + ((col & 1) ^ (row & 1)) * 1500;
            spec.samples[static_cast<size_t>(row) * width + col] = static_cast<uint16_t>(base + (noise >> 28));
        }
    }
    const std::string file = image_test::writeDng(spec);
    printf("camera raw: %d x %d Bayer DNG, 14-bit lossless JPEG tiles 256 x 256, %.1f MB\n", width, height,
           file.size() / 1e6);
    Timings t;
    for (int round = 0; round < rounds; ++round) {
        Session session(file);
        raw::raw_context* p = session.context.get();
        double start = benchNowMs();
        raw::identify_raw_file(p);
        keepBest(t.identify, benchNowMs() - start);
        if (!p->raw_count) {
            fprintf(stderr, "not identified\n");
            return 1;
        }
        start = benchNowMs();
        raw::prepare_and_load(p);
        keepBest(t.load, benchNowMs() - start);
        p->demosaic_method = 0;
        start = benchNowMs();
        raw::scale_colors(p);
        raw::pre_interpolate(p);
        keepBest(t.scale, benchNowMs() - start);
        const size_t bytes = static_cast<size_t>(p->width) * p->height * sizeof(raw::raw_pixel);
        std::vector<uint8_t> mosaic(reinterpret_cast<uint8_t*>(p->pixels), reinterpret_cast<uint8_t*>(p->pixels) + bytes);
        // Each interpolation from the same mosaic; bilinear last, whose
        // result goes on to the colour conversion.
        struct Interpolation {
            void (*run)(raw::raw_context*);
            double* best;
        };
        const Interpolation interpolations[] = {{referenceBilinear, &t.referenceBilinear},
                                                {raw::vng_interpolate, &t.vng},
                                                {raw::ppg_demosaic, &t.ppg},
                                                {raw::ahd_interpolate, &t.ahd},
                                                {raw::bilinear_interpolate, &t.bilinear}};
        for (const Interpolation& interpolation : interpolations) {
            memcpy(p->pixels, mosaic.data(), bytes);
            start = benchNowMs();
            interpolation.run(p);
            keepBest(*interpolation.best, benchNowMs() - start);
        }
        start = benchNowMs();
        raw::convert_to_rgb(p);
        keepBest(t.convert, benchNowMs() - start);
        PixImage image;
        start = benchNowMs();
        raw::write_output_rows(p, image);
        keepBest(t.copy, benchNowMs() - start);
    }
    // The same frame in one stream that every tile's offset names, as a
    // hostile file may: each tile decodes only its own part of the stream.
    image_test::DngSpec oneFrame = spec;
    oneFrame.tilesNameOneFrame = true;
    const std::string oneFrameFile = image_test::writeDng(oneFrame);
    for (int round = 0; round < rounds; ++round) {
        Session session(oneFrameFile);
        raw::raw_context* p = session.context.get();
        raw::identify_raw_file(p);
        const double start = benchNowMs();
        raw::prepare_and_load(p);
        keepBest(t.oneFrameLoad, benchNowMs() - start);
    }
    // The wavelet denoise works on the half-size mosaic that a threshold
    // asks the loader for.
    for (int round = 0; round < rounds; ++round) {
        Session session(file);
        raw::raw_context* p = session.context.get();
        raw::identify_raw_file(p);
        p->noise_threshold = 100;
        raw::prepare_and_load(p);
        const double start = benchNowMs();
        raw::wavelet_denoise(p);
        keepBest(t.denoise, benchNowMs() - start);
    }
        // Our row decoder alone over every tile stream (no storing).
    for (int round = 0; round < rounds; ++round) {
        Session session(file);
        raw::raw_context* p = session.context.get();
        p->dng_version = 0x01010000;
        const double start = benchNowMs();
        for (size_t at = file.find("\xFF\xD8\xFF\xC3"); at != std::string::npos; at = file.find("\xFF\xD8\xFF\xC3", at + 4)) {
            raw::raw_seek(p, static_cast<int32_t>(at), 0);
            raw::ljpeg_header jh;
            if (raw::sorix_ljpeg_start(p, &jh, 0)) {
                for (int row = 0; row < jh.rows; ++row) {
                    raw::ljpeg_decode_row(p, row, &jh);
                }
                raw::ljpeg_free(&jh);
            }
        }
        keepBest(t.rowsOnly, benchNowMs() - start);
    }
    // The reference decoder over every tile stream of the file.
    for (int round = 0; round < rounds; ++round) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(file.data());
        size_t samples = 0;
        const double start = benchNowMs();
        for (size_t at = file.find("\xFF\xD8\xFF\xC3"); at != std::string::npos; at = file.find("\xFF\xD8\xFF\xC3", at + 4)) {
            const size_t end = file.find("\xFF\xD9", at);
            ReferenceLjpeg reference(data + at, (end == std::string::npos ? file.size() : end + 2) - at);
            samples += reference.decode();
        }
        keepBest(t.referenceLoad, benchNowMs() - start);
        if (samples < static_cast<size_t>(width) * height) {
            fprintf(stderr, "reference decoded %zu samples only\n", samples);
            return 1;
        }
    }
    const double megapixels = static_cast<double>(width) * height / 1e6;
    printf("stage               best ms\n");
    printf("identify         %10.2f\n", t.identify);
    printf("load (LJPEG)     %10.1f   %.1f MB/s compressed, %.1f Msamples/s\n", t.load, file.size() / 1e3 / t.load,
           megapixels * 1e3 / t.load);
    printf("one-stream load  %10.1f   %.2fx the tiled file's load\n", t.oneFrameLoad, t.oneFrameLoad / t.load);
    printf("scale            %10.1f\n", t.scale);
    auto rate = [megapixels](double ms) { return megapixels * 1e3 / ms; };
    printf("bilinear         %10.1f   %.1f MP/s\n", t.bilinear, rate(t.bilinear));
    printf("VNG              %10.1f   %.1f MP/s\n", t.vng, rate(t.vng));
    printf("PPG              %10.1f   %.1f MP/s\n", t.ppg, rate(t.ppg));
    printf("AHD              %10.1f   %.1f MP/s\n", t.ahd, rate(t.ahd));
    printf("wavelet denoise  %10.1f   %.1f MP/s\n", t.denoise, rate(t.denoise));
    printf("convert          %10.1f\n", t.convert);
    printf("copy             %10.1f\n", t.copy);
    printf("LJPEG rows only  %10.1f   %.1f MB/s compressed\n", t.rowsOnly, file.size() / 1e3 / t.rowsOnly);
    printf("reference LJPEG  %10.1f   our row decoder is %.2fx faster\n", t.referenceLoad, t.referenceLoad / t.rowsOnly);
    printf("reference bilin. %10.1f   ours is %.2fx faster\n", t.referenceBilinear, t.referenceBilinear / t.bilinear);
    printf("total (bilinear) %10.1f   (%.2f s per %.0f MP)\n",
           t.identify + t.load + t.scale + t.bilinear + t.convert + t.copy,
           (t.identify + t.load + t.scale + t.bilinear + t.convert + t.copy) / 1e3, megapixels);
    benchPlainTiles(rounds * 4);
    benchSegmentedTiles(rounds);
    benchStreamsInTurn(rounds);
    return 0;
}
