// JPEG reading over libjpeg, one scanline at a time straight into the DIB.
//
// libjpeg reports errors by long-jumping back to Decode. Nothing between
// Decode and libjpeg may therefore own anything with a destructor: the
// library's records and the stream adapter live in the plain JpegReadContext,
// which Decode releases on both ways out.
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "image/format/pix_format_registry.h"
#include "image/jpeg/exif_reader.h"
#include "image/jpeg/jpeg_stream_adapter.h"
#include "image/jpeg/pix_image_jpg.h"
#include "image/stream/pix_file.h"

namespace {

constexpr uint32_t kJpegTypeId = 3;
constexpr uint32_t kOptionGrey = 0x80;
constexpr uint32_t kOptionQuantize = 0x100;
constexpr uint32_t kOptionDither = 0x200;
constexpr uint32_t kOptionOnePass = 0x400;
constexpr uint32_t kOptionNoFancyUpsampling = 0x800;
// The JFIF density unit for dots per centimetre; 1 is dots per inch and 0 gives a bare aspect
// ratio.
constexpr int kJfifDotsPerCentimetre = 2;

constexpr char kNoBuffer[] = "PixImageJPG: can't allocate the input buffer";

}  // namespace

// Outside the anonymous namespace: JpegReadContext, which the class's header
// names, holds one.
struct JpegErrorManager {
    // Must stay first: libjpeg holds a pointer to base, and jpegErrorExit casts it back to the
    // whole record.
    jpeg_error_mgr base;
    jmp_buf jump;
    char* lastError;
};

namespace {

// Replaces libjpeg's default handler, which ends the process. The message is copied into the
// image's lastError before the jump, since its local buffer is gone afterwards.
[[noreturn]] void jpegErrorExit(j_common_ptr common)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(common->err);
    char message[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, message);
    std::strncpy(manager->lastError, message, kPixLastErrorSize - 1);
    manager->lastError[kPixLastErrorSize - 1] = '\0';
    longjmp(manager->jump, 1);
}

}  // namespace

struct JpegReadContext {
    jpeg_decompress_struct decompressor;
    JpegErrorManager error;
    JpegStreamAdapter adapter;
    // Tells Decode whether the decompressor exists and has to be destroyed; an error can jump out
    // before creation is complete.
    bool created;
};

PixImageJPG::PixImageJPG() : PixImage(kJpegTypeId)
{
    info_.exifInfo = ExifSummary{};
}

// Defined here because the class's header only declares ExifReader, and unique_ptr needs the
// complete type to delete it.
PixImageJPG::~PixImageJPG() = default;

bool PixImageJPG::ReadExif(PixFile* stream)
{
    // The reader fills this image's summary directly and stays a member afterwards, because the
    // thumbnail pointer in the summary refers to memory inside it.
    exifReader_.reset(new (std::nothrow) ExifReader(&info_.exifInfo));
    if (!exifReader_ || stream == nullptr) {
        return false;
    }
    const int32_t position = stream->Position();
    // The result is ignored on purpose: a scan that stops early may already have read a usable
    // EXIF block, and hasExif tells that.
    exifReader_->ReadSections(*stream, ExifReader::kReadExif);
    stream->SeekTo(position, PixFile::kFromStart);
    return info_.exifInfo.hasExif != 0;
}

bool PixImageJPG::Decode(PixFile* stream)
{
    if (stream == nullptr) {
        return false;
    }
    // Cleared first so that an earlier picture's EXIF data cannot show up in this one. The scan
    // comes before libjpeg because both read from the same position and ReadResolution later needs
    // the summary.
    info_.exifInfo = ExifSummary{};
    ReadExif(stream);

    JpegReadContext storage{};
    // Set once, before setjmp, and only read through afterwards.
    JpegReadContext* const context = &storage;
    // The error manager must be in place before jpeg_create_decompress, which can already report
    // an error and keeps this pointer while it clears the rest of the record.
    context->decompressor.err = jpeg_std_error(&context->error.base);
    context->error.base.error_exit = jpegErrorExit;
    context->error.lastError = info_.lastError;
    if (!context->adapter.Open(stream)) {
        SetLastError(kNoBuffer);
        return false;
    }

    bool decoded = false;
    // setjmp answers 0 on the direct call and 1 when jpegErrorExit jumps back, so each libjpeg
    // call that can fail belongs inside this branch. Both ways then meet at the same release code.
    if (setjmp(context->error.jump) == 0) {
        jpeg_create_decompress(&context->decompressor);
        context->created = true;
        // Attached after creation, which would otherwise reset the source pointer.
        context->adapter.AttachSource(&context->decompressor);
        decoded = ReadPicture(*context);
    } else {
        decoded = false;
    }
    if (context->created) {
        jpeg_destroy_decompress(&context->decompressor);
    }
    context->adapter.Close();
    return decoded;
}

// Runs libjpeg's fixed sequence: header, options, start, rows, finish. Options must follow the
// header, which sets the defaults they override, and precede the start, which fixes the output
// size and format. A false return leaves the decompressor unfinished, and Decode's destroy call
// releases it.
bool PixImageJPG::ReadPicture(JpegReadContext& context)
{
    j_decompress_ptr decompressor = &context.decompressor;
    jpeg_read_header(decompressor, TRUE);
    ApplyOptions(context);
    if (info_.escapeCode == -1) {
        // Computes the scaled size without starting the decompression, so no pixel memory is
        // needed for a header-only read.
        jpeg_calc_output_dimensions(decompressor);
        header_.biWidth = static_cast<LONG>(decompressor->output_width);
        header_.biHeight = static_cast<LONG>(decompressor->output_height);
        info_.typeId = kJpegTypeId;
        return true;
    }
    jpeg_start_decompress(decompressor);
    if (!CreatePicture(context)) {
        return false;
    }
    ReadResolution(context);
    if (!ReadRows(context)) {
        return false;
    }
    // libjpeg raises an error here if rows are still unread, so this is reached only after a
    // complete ReadRows.
    jpeg_finish_decompress(decompressor);
    return true;
}

void PixImageJPG::ApplyOptions(JpegReadContext& context)
{
    j_decompress_ptr decompressor = &context.decompressor;
    const uint32_t options = ReadCodecOption(kJpegTypeId);
    if ((options & kOptionGrey) != 0) {
        decompressor->out_color_space = JCS_GRAYSCALE;
    }
    if ((options & kOptionQuantize) != 0) {
        decompressor->quantize_colors = TRUE;
        // The quality field doubles as the colour count, rounded and cut to eight bits: 63.6
        // becomes 64.
        decompressor->desired_number_of_colors = static_cast<int>(info_.jpegQuality + 0.5f) & 0xFF;
    }
    if ((options & kOptionDither) != 0) {
        decompressor->dither_mode = static_cast<J_DITHER_MODE>(ditherMode);
    }
    if ((options & kOptionOnePass) != 0) {
        decompressor->two_pass_quantize = FALSE;
    }
    if ((options & kOptionNoFancyUpsampling) != 0) {
        decompressor->do_fancy_upsampling = FALSE;
    }
    // Colour rows come out blue-green-red, as the DIB holds them, instead of
    // being swapped after the decode: the same picture for one pass less.
    if (decompressor->out_color_space == JCS_RGB && !decompressor->quantize_colors) {
        decompressor->out_color_space = JCS_EXT_BGR;
    }
    decompressor->scale_num = 1;
    // The picture comes out at 1/jpegScale of its size, so 1000 pixels at scale 8 become 125. A
    // scale of 0 means full size, as libjpeg cannot take a zero denominator.
    decompressor->scale_denom = info_.jpegScale != 0 ? info_.jpegScale : 1;
}

bool PixImageJPG::CreatePicture(JpegReadContext& context)
{
    j_decompress_ptr decompressor = &context.decompressor;
    ForgetTransparency();
    // The output fields are valid only after jpeg_start_decompress. One component gives 8 bits a
    // pixel and three give 24; quantised colour also has one component, the palette index.
    if (Create(static_cast<int32_t>(decompressor->output_width), static_cast<int32_t>(decompressor->output_height),
               8 * static_cast<uint32_t>(decompressor->output_components), kJpegTypeId) == nullptr) {
        return false;
    }
    if (decompressor->quantize_colors) {
        const int planes = decompressor->out_color_components;
        JSAMPARRAY map = decompressor->colormap;
        // The map has one plane for each colour component, so quantised grey has just map[0] and
        // the others must not be touched.
        SetPaletteFromPlanes(static_cast<uint32_t>(decompressor->actual_number_of_colors), map[0],
                             planes > 1 ? map[1] : nullptr, planes > 2 ? map[2] : nullptr);
        SetPaletteUsedCount(static_cast<uint32_t>(decompressor->actual_number_of_colors));
    } else if (decompressor->output_components == 1) {
        FillGreyPalette();
    } else {
        header_.biClrUsed = 0;
    }
    return true;
}

void PixImageJPG::ReadResolution(JpegReadContext& context)
{
    const ExifSummary& exif = info_.exifInfo;
    // An EXIF block takes precedence over the JFIF density, even when it lacks a resolution; the
    // image then keeps the value it had.
    if (exif.hasExif != 0) {
        if (exif.xResolution != 0 && exif.resolutionUnit != 0) {
            SetResolutionX(static_cast<int32_t>(exif.xResolution / exif.resolutionUnit));
        }
        if (exif.yResolution != 0 && exif.resolutionUnit != 0) {
            SetResolutionY(static_cast<int32_t>(exif.yResolution / exif.resolutionUnit));
        }
        return;
    }
    const j_decompress_ptr decompressor = &context.decompressor;
    const double x = decompressor->X_density;
    const double y = decompressor->Y_density;
    switch (decompressor->density_unit) {
    case 0:
        // Without a unit the two densities give only the pixel shape, so the vertical resolution
        // is derived from the present horizontal one: densities 1 and 2 at 96 dpi give 192. Both
        // must be non-zero for the ratio to mean anything.
        if (x != 0 && y != 0) {
            SetResolutionY(static_cast<int32_t>(y / x * info_.xDpi));
        }
        break;
    case kJfifDotsPerCentimetre:
        // Converted to dots per inch and rounded to nearest: 118 per centimetre is 299.72, stored
        // as 300.
        SetResolutionX(static_cast<int32_t>(std::floor(x * 2.54 + 0.5)));
        SetResolutionY(static_cast<int32_t>(std::floor(y * 2.54 + 0.5)));
        break;
    default:
        SetResolutionX(static_cast<int32_t>(x));
        SetResolutionY(static_cast<int32_t>(y));
        break;
    }
}

bool PixImageJPG::ReadRows(JpegReadContext& context)
{
    j_decompress_ptr decompressor = &context.decompressor;
    const bool cmyk = decompressor->output_components == 4 && !decompressor->quantize_colors;
    const size_t rowLength = static_cast<size_t>(decompressor->output_width) * decompressor->output_components;
    JSAMPARRAY cmykRow = nullptr;
    // Rows normally decode straight into the bitmap. A scratch row is used when the pixels need
    // converting or when libjpeg would write past the row's stride. It comes from libjpeg's image
    // pool, so it is released with the decompressor even after a long jump.
    if (cmyk || rowLength > info_.rowStride) {
        cmykRow = (*decompressor->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(decompressor), JPOOL_IMAGE,
                                                     static_cast<JDIMENSION>(rowLength), 1);
    }
    // libjpeg delivers the top row first while a DIB stores the bottom row first, so the rows are
    // filled from the last index down to 0.
    int32_t row = header_.biHeight - 1;
    while (decompressor->output_scanline < decompressor->output_height) {
        // Checked before every row, so a non-zero escapeCode set during the decode stops it with
        // false.
        if (info_.escapeCode != 0) {
            return false;
        }
        BYTE* target = RowAddress(row);
        if (cmykRow == nullptr) {
            JSAMPROW direct = target;
            jpeg_read_scanlines(decompressor, &direct, 1);
        } else {
            jpeg_read_scanlines(decompressor, cmykRow, 1);
            const BYTE* source = cmykRow[0];
            if (cmyk) {
                // The samples are taken as inverted CMYK, where 255 means no ink, so each colour
                // is its sample scaled by K: 200 with K 128 gives 200 * 128 / 255 = 100. Cyan,
                // magenta and yellow become red, green and blue, written in reverse for the DIB.
                // Four bytes are read for three written, and both bounds are tested.
                for (size_t in = 0, out = 0; in + 3 < rowLength && out + 2 < info_.rowStride; in += 4, out += 3) {
                    const unsigned k = source[in + 3];
                    target[out] = static_cast<BYTE>(source[in + 2] * k / 255);
                    target[out + 1] = static_cast<BYTE>(source[in + 1] * k / 255);
                    target[out + 2] = static_cast<BYTE>(source[in] * k / 255);
                }
            } else {
                // Reached only when the decoded row is longer than the stride, so the copy is cut
                // to what the bitmap row holds.
                std::memcpy(target, source, info_.rowStride);
            }
        }
        --row;
    }
    return true;
}

namespace {

PixImage* createJpeg()
{
    return new (std::nothrow) PixImageJPG();
}

bool decodeJpeg(PixImage& object, PixFile* stream)
{
    // The cast relies on the object coming from createJpeg, which stands beside this function in
    // the format entry.
    const bool decoded = static_cast<PixImageJPG&>(object).Decode(stream);
    // The thumbnail lies inside the decoder object's EXIF reader, which the
    // dispatch deletes once the picture is moved out: its address must not
    // travel with the summary.
    object.Info().exifInfo.thumbnailData = nullptr;
    return decoded;
}

}  // namespace

const PixFormatEntry& pixFormatJpeg()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const PixFormatEntry entry{"JPEG", kJpegTypeId, kJpegTypeId, createJpeg, decodeJpeg, nullptr, false};
    return entry;
}
