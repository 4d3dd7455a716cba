// JP2 files and raw JPEG 2000 code streams through OpenJPEG, read straight
// from the PixFile. The decoder runs in strict mode, so a stream cut inside a
// tile is an error rather than a picture with missing parts.
#include <openjpeg-2.5/openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/jpeg2000/jas_decode_allowance.h"
#include "image/jpeg2000/jas_format_readers.h"
#include "image/jpeg2000/jas_implied_opacity.h"
#include "image/jpeg2000/jas_openjpeg_costs.h"
#include "image/jpeg2000/jas_openjpeg_limits.h"
#include "image/jpeg2000/jas_openjpeg_owners.h"
#include "image/jpeg2000/jas_raster.h"
#include "image/jpeg2000/jas_tile_bound.h"
#include "image/stream/pix_file.h"

namespace {

constexpr OPJ_SIZE_T kStreamChunkBytes = 1 << 16;
constexpr char kTooManyTiles[] = "more tiles declared than the file can hold";
constexpr char kTooMuchWork[] = "more packets declared than the file can hold";
constexpr char kTooMuchMemory[] = "more memory asked for than the picture needs";
constexpr char kTooManySegments[] = "more coding passes than the code-blocks can hold";

// What the stream callbacks get as user data. OpenJPEG counts its offsets from the picture's first
// byte, which lies at start in the file, so its byte 0 is the file's byte start.
struct StreamSource {
    PixFile* file;
    int32_t start;
};

OPJ_SIZE_T readFromPixFile(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* source = static_cast<StreamSource*>(user);
    const size_t got = source->file->ReadBlock(buffer, 1, count);
    // OpenJPEG takes -1, not 0, as the end of the stream. A short block is passed on with its real
    // length.
    return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : got;
}

OPJ_OFF_T skipInPixFile(OPJ_OFF_T count, void* user)
{
    auto* source = static_cast<StreamSource*>(user);
    // Added in 64 bits, then held between start and INT32_MAX because SeekTo takes a 32-bit
    // position. With start 100 and the file at 150, a skip of -60 gives 90 and is refused.
    const int64_t target = static_cast<int64_t>(source->file->Position()) + count;
    if (target < source->start || target > INT32_MAX ||
        !source->file->SeekTo(static_cast<int32_t>(target), PixFile::kFromStart)) {
        return -1;
    }
    return count;
}

OPJ_BOOL seekInPixFile(OPJ_OFF_T offset, void* user)
{
    auto* source = static_cast<StreamSource*>(user);
    // Offset 20 in a picture that starts at 100 is file position 120. Negative offsets are
    // refused, so a seek can't land before the picture.
    const int64_t target = static_cast<int64_t>(source->start) + offset;
    return offset >= 0 && target <= INT32_MAX &&
           source->file->SeekTo(static_cast<int32_t>(target), PixFile::kFromStart);
}

// Keeps the first message that isn't empty once its line breaks are cut off; later ones find error
// filled and are dropped.
void keepError(const char* message, void* user)
{
    auto* error = static_cast<std::string*>(user);
    if (error->empty() && message != nullptr) {
        *error = message;
        while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) {
            error->pop_back();
        }
    }
}

void ignoreMessage(const char*, void*)
{
}

// OpenJPEG allocates sample planes with its own aligned allocator, so a plane taken out of an
// image must go back through this call, not through free or delete.
void releaseOpenJpegPlane(void* plane)
{
    opj_image_data_free(plane);
}

uint64_t samplesOf(const opj_image_t& image)
{
    uint64_t samples = 0;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        // Widened before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits. Each component
        // counts at its own size, so subsampled chroma adds less than luma.
        samples += static_cast<uint64_t>(image.comps[c].w) * image.comps[c].h;
    }
    return samples;
}

bool colourSpaceUnstated(const opj_image_t& image)
{
    return image.color_space == OPJ_CLRSPC_UNSPECIFIED || image.color_space == OPJ_CLRSPC_UNKNOWN;
}

// Chroma sampled more coarsely than luma is what YCbCr is made for, and RGB
// is never stored so; an opacity beside the three colour components leaves
// that as it is.
bool chromaSubsampled(const JasRaster& raster)
{
    std::vector<const JasComponent*> colour;
    for (const JasComponent& component : raster.components) {
        if (!component.opacity) {
            colour.push_back(&component);
        }
    }
    // Measures against the first colour component: steps of 1, 2 and 2, as in 4:2:0, put the
    // second and third off its grid.
    const auto offGrid = [&colour](const JasComponent* c) {
        return c->stepX != colour[0]->stepX || c->stepY != colour[0]->stepY;
    };
    // The count is tested first, so begin() + 1 and colour[0] are reached only when there are
    // three entries.
    return colour.size() == 3 && std::any_of(colour.begin() + 1, colour.end(), offGrid);
}

// Adds one raster component for each image component, in the same order. With withSamples the
// sample pointers lead into the image's own planes, so the caller must keep the image alive;
// without it they are null.
void describe(const opj_image_t& image, JasFormat format, JasRaster& raster, bool withSamples)
{
    bool opacityNamed = false;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& source = image.comps[c];
        JasComponent component;
        component.width = static_cast<int32_t>(source.w);
        component.height = static_cast<int32_t>(source.h);
        component.precision = source.prec;
        component.isSigned = source.sgnd != 0;
        component.stepX = source.dx;
        component.stepY = source.dy;
        component.left = source.x0;
        component.top = source.y0;
        // OpenJPEG marks the opacity (plain or premultiplied) that a JP2
        // file's channel definitions name.
        component.opacity = source.alpha != 0;
        opacityNamed = opacityNamed || component.opacity;
        component.samples = withSamples ? source.data : nullptr;
        raster.components.push_back(component);
    }
    // An opacity that the file names rules out an implied one, so two are never marked by this
    // step. back() relies on the caller having refused an image without components.
    if (!opacityNamed && jasLastComponentIsImpliedOpacity(image, format)) {
        raster.components.back().opacity = true;
    }
    // Must follow the opacity marks, because chromaSubsampled counts the components that are not
    // opacity: of four, the implied opacity has to be set aside before the other three count as
    // colour. Sampling decides only when the colour space is unstated; a stated one stands.
    raster.ycc = image.color_space == OPJ_CLRSPC_SYCC || (colourSpaceUnstated(image) && chromaSubsampled(raster));
}

// Reads the header and, unless headerOnly, decodes the picture, under
// limits that OpenJPEG's reading of the picture then sets; a picture of
// more components than the library draws is refused before any is decoded,
// with `refusal` saying why.
bool readPicture(opj_codec_t* codec, opj_stream_t* input, JasFormat format, bool headerOnly,
                 const JasDeclaredStream& declared, JasOpenJpegLimits& limits, JasRaster& raster,
                 const char*& refusal)
{
    opj_image_t* header = nullptr;
    if (!opj_read_header(input, codec, &header)) {
        // The header may still be null here, which opj_image_destroy accepts.
        opj_image_destroy(header);
        return false;
    }
    // Shared rather than unique, since the raster's keeper and its releaseFirstPlane both hold the
    // image after this function returns.
    std::shared_ptr<opj_image_t> image(header, JasOpenJpegImageRelease());
    // No picture is read whose samples alone would pass what the largest
    // bitmap may hold (OpenJPEG keeps 4 bytes per sample).
    const uint64_t samples = samplesOf(*image);
    if (image->numcomps == 0 || samples > kJasMostSamples) {
        return false;
    }
    // Returns ahead of the component limit, so a picture with too many components to draw can
    // still have its header described.
    if (headerOnly) {
        describe(*image, format, raster, false);
        return true;
    }
    if (image->numcomps > kJasMostComponents) {
        refusal = kJasTooManyComponents;
        return false;
    }
    // The allowance so far rested on the samples the SIZ segment declares. It now rests on the
    // image OpenJPEG built from the header, and has to be in place before opj_decode starts.
    limits.allow(jasDecodeAllowance(samples, declared));
    if (!opj_decode(codec, input, image.get()) || !opj_end_decompress(codec, input)) {
        return false;
    }
    // A null plane must not get past this point: describe would hand it on looking like the result
    // of a header-only read.
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        if (image->comps[c].data == nullptr) {
            return false;
        }
    }
    describe(*image, format, raster, true);
    raster.keeper = image;
    // Moves ownership of plane 0 from the image to the returned block. Component 0's samples
    // pointer keeps its value but is then valid only as long as that block lives; the other planes
    // stay with the image.
    raster.releaseFirstPlane = [image]() {
        PixPixelBlock plane(reinterpret_cast<BYTE*>(image->comps[0].data), PixBlockRelease{releaseOpenJpegPlane});
        // opj_image_destroy skips a null plane.
        image->comps[0].data = nullptr;
        return plane;
    };
    return true;
}

}  // namespace

bool jasReadOpenJpegCounted(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error,
                            JasOpenJpegCosts& costs)
{
    // The position is taken before jasWeighCodeStream is given the stream, so start marks the
    // picture's first byte whatever that call does to the position. The callbacks keep a pointer
    // to source, so it is declared before the OpenJPEG stream and outlives it.
    StreamSource source{&stream, stream.Position()};
    const int32_t total = stream.TotalSize();
    if (source.start < 0 || total < source.start) {
        return false;
    }
    JasDeclaredStream declared;
    if (jasWeighCodeStream(stream, format, declared) == JasStreamVerdict::TooManyTiles) {
        error = kTooManyTiles;
        return false;
    }
    // With no code stream length found, the allowance counts everything from the picture's start
    // to the end of the file.
    if (declared.codeStreamBytes == 0) {
        declared.codeStreamBytes = static_cast<uint64_t>(total - source.start);
    }
    JasOpenJpegCodec codec(opj_create_decompress(format == JasFormat::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    JasOpenJpegStream input(opj_stream_create(kStreamChunkBytes, OPJ_TRUE));
    if (!codec || !input) {
        return false;
    }
    // No free function is given, because source lives on this function's stack and OpenJPEG must
    // not release it.
    opj_stream_set_user_data(input.get(), &source, nullptr);
    // Counted from start like the seek offsets: a picture at 100 in a file of 1000 bytes has a
    // length of 900.
    opj_stream_set_user_data_length(input.get(), static_cast<OPJ_UINT64>(total - source.start));
    opj_stream_set_read_function(input.get(), readFromPixFile);
    opj_stream_set_skip_function(input.get(), skipInPixFile);
    opj_stream_set_seek_function(input.get(), seekInPixFile);

    opj_set_error_handler(codec.get(), keepError, &error);
    opj_set_warning_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_info_handler(codec.get(), ignoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) {
        return false;
    }
    // Until OpenJPEG has read the picture, the one the SIZ segment declares.
    JasOpenJpegLimits limits(jasDecodeAllowance(declared.samples, declared));
    const char* refusal = nullptr;
    const bool read = readPicture(codec.get(), input.get(), format, headerOnly, declared, limits, raster, refusal);
    // Copied while limits is still in scope, after a failed read as well as a good one. The
    // returns further up leave costs as the caller passed it.
    costs = {limits.peakBytes(),          limits.neededBytes(), limits.mostBytes(), limits.work(),
             limits.allowance().mostWork, limits.movedBytes(),  limits.mostMovedBytes()};
    // One reason is chosen, in this order, and replaces any message keepError stored. Without a
    // match, OpenJPEG's own message stays.
    if (refusal != nullptr) {
        error = refusal;
    } else if (limits.ceilingRefused()) {
        error = kJasPastMemoryCeiling;
    } else if (limits.workRefused()) {
        error = kTooMuchWork;
    } else if (limits.segmentsRefused()) {
        error = kTooManySegments;
    } else if (limits.memoryRefused()) {
        error = kTooMuchMemory;
    }
    return read;
}

bool jasReadOpenJpeg(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error)
{
    JasOpenJpegCosts costs;
    return jasReadOpenJpegCounted(stream, format, headerOnly, raster, error, costs);
}
