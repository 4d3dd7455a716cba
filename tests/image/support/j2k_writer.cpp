/*
 * Encodes test pictures into JPEG 2000 code streams held in memory. One overload wraps a tile side
 * in an otherwise default J2kCoding and calls the other, which builds an OpenJPEG image from the
 * samples, has applyCoding turn the wanted coding into encoder settings, and runs the compressor.
 * OpenJPEG passes its output to three stream callbacks that share one Sink through the user-data
 * pointer. The encoder defaults must be set before applyCoding, which changes some fields and adds
 * bits to others.
 */
#include "j2k_writer.h"

#include <algorithm>
#include <cstring>

#include "image/jpeg2000/jas_openjpeg_owners.h"

namespace image_test {
namespace {

// The output so far and the place of the next write. Skips and seeks move the position without
// touching the bytes, so it can stand before or beyond their end.
struct Sink {
    std::string bytes;
    size_t position = 0;
};

OPJ_SIZE_T writeToSink(void* data, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    // Grows only when the write passes the end, so after a seek back the bytes are overwritten in
    // place and those behind them stay. With 10 bytes and position 8, a write of 4 resizes to 12;
    // a gap left by a skip is filled with zeros.
    if (sink->bytes.size() < sink->position + count) {
        sink->bytes.resize(sink->position + count);
    }
    std::memcpy(&sink->bytes[sink->position], data, count);
    sink->position += count;
    return count;
}

OPJ_OFF_T skipInSink(OPJ_OFF_T count, void* user)
{
    static_cast<Sink*>(user)->position += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL seekInSink(OPJ_OFF_T offset, void* user)
{
    static_cast<Sink*>(user)->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

// Code-block style bits (the COD segment's SPcod).
constexpr int kEveryPassTerminated = 0x04;
// Coding style bits (Scod): SOP and EPH markers.
constexpr int kStartOfPacketMarkers = 0x02;
constexpr int kEndOfPacketHeaderMarkers = 0x04;

void applyCoding(const J2kCoding& coding, opj_cparameters_t& settings)
{
    settings.numresolution = coding.resolutions;
    if (coding.tileSide != 0) {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = static_cast<int>(coding.tileSide);
        settings.cp_tdy = static_cast<int>(coding.tileSide);
    }
    if (coding.precinctExponent != 0) {
        settings.csty |= 0x01;
        settings.res_spec = coding.resolutions;
        // OpenJPEG takes precinct sides in samples, not exponents: an exponent of 7 gives 128.
        std::fill_n(settings.prcw_init, coding.resolutions, 1 << coding.precinctExponent);
        std::fill_n(settings.prch_init, coding.resolutions, 1 << coding.precinctExponent);
    }
    // Each layer at half the rate of the next, the last one lossless.
    settings.tcp_numlayers = coding.layers;
    for (int layer = 0; layer < coding.layers; ++layer) {
        const bool lossless = coding.allInTheFirstLayer || layer + 1 == coding.layers;
        // Rates are compression ratios, and 0 sets no limit: 3 layers get 16, 8 and 0.
        settings.tcp_rates[layer] = lossless ? 0.0f : static_cast<float>(2 << (coding.layers - layer));
    }
    for (const J2kProgressionChange& change : coding.progressionChanges) {
        opj_poc_t& poc = settings.POC[settings.numpocs++];
        // OpenJPEG counts tiles from 1 here, so the changes apply to the first tile.
        poc.tile = 1;
        poc.resno0 = change.resolutionStart;
        poc.compno0 = change.componentStart;
        poc.layno1 = change.layerEnd;
        poc.resno1 = change.resolutionEnd;
        poc.compno1 = change.componentEnd;
        poc.prg1 = OPJ_LRCP;
    }
    if (coding.packetMarkers) {
        settings.csty |= kStartOfPacketMarkers | kEndOfPacketHeaderMarkers;
    }
    if (coding.terminateEveryPass) {
        settings.mode |= kEveryPassTerminated;
    }
}

}  // namespace

std::string losslessCodeStream(int32_t width, int32_t height, uint32_t precision, bool isSigned,
                               const std::vector<J2kComponent>& components, uint32_t tileSide)
{
    J2kCoding coding;
    coding.tileSide = tileSide;
    return losslessCodeStream(width, height, precision, isSigned, components, coding);
}

std::string losslessCodeStream(int32_t width, int32_t height, uint32_t precision, bool isSigned,
                               const std::vector<J2kComponent>& components, const J2kCoding& coding)
{
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    for (size_t c = 0; c < components.size(); ++c) {
        const uint32_t step = components[c].subsampling;
        opj_image_cmptparm_t& component = parameters[c];
        component = opj_image_cmptparm_t{};
        component.dx = step;
        component.dy = step;
        // Rounded up, since a last partial step still holds a sample: a width of 5 at step 2 gives
        // 3. The step must not be 0.
        component.w = (static_cast<uint32_t>(width) + step - 1) / step;
        component.h = (static_cast<uint32_t>(height) + step - 1) / step;
        component.prec = precision;
        component.sgnd = isSigned ? 1 : 0;
    }
    JasOpenJpegImage image(opj_image_create(
        static_cast<OPJ_UINT32>(components.size()), parameters.data(), OPJ_CLRSPC_UNSPECIFIED));
    if (!image) {
        return {};
    }
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (size_t c = 0; c < components.size(); ++c) {
        const size_t count = static_cast<size_t>(image->comps[c].w) * image->comps[c].h;
        // A wrong sample count is refused before the copy, which would otherwise overrun the
        // component's buffer or leave part of it unwritten.
        if (components[c].samples.size() != count) {
            return {};
        }
        std::copy(components[c].samples.begin(), components[c].samples.end(), image->comps[c].data);
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // Has the encoder share the data among the layers by tcp_rates.
    settings.cp_disto_alloc = 1;
    settings.tcp_mct = 0;
    applyCoding(coding, settings);
    JasOpenJpegCodec codec(opj_create_compress(OPJ_CODEC_J2K));
    Sink sink;
    JasOpenJpegStream stream(opj_stream_create(1 << 16, OPJ_FALSE));
    if (!codec || !stream || !opj_setup_encoder(codec.get(), &settings, image.get())) {
        return {};
    }
    // No free function is given, because the sink is a local; being declared before the stream, it
    // is also destroyed after it.
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), writeToSink);
    opj_stream_set_skip_function(stream.get(), skipInSink);
    opj_stream_set_seek_function(stream.get(), seekInSink);
    // The stream is buffered, so the sink is complete only once opj_end_compress has succeeded; a
    // failure discards the partial bytes.
    const bool written = opj_start_compress(codec.get(), image.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    return written ? sink.bytes : std::string();
}

}  // namespace image_test
