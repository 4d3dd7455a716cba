// Decoding picks a format by type id, or tries every format in the trial
// order for type 0. Each attempt decodes into a separate format object that
// is moved into the target only on success, so a failed attempt leaves the
// target's picture as it was.
#include <cstring>
#include <memory>

#include "image/format/pix_format_dispatch.h"
#include "image/format/pix_format_registry.h"
#include "image/core/pix_image.h"
#include "image/stream/pix_io_file.h"

namespace {

constexpr char kNullStreamMessage[] = "null file handler";
constexpr char kUnknownDecodeMessage[] = "Decode: Unknown or wrong format";
constexpr char kUnknownEncodeMessage[] = "Encode: Unknown format";
constexpr char kDecoderFaultMessage[] = "Decode: the decoder failed unexpectedly";
constexpr char kEncoderFaultMessage[] = "Encode: the encoder failed unexpectedly";
constexpr char kFileWriteMessage[] = "EncodeToFile: the file could not be written";

enum class Attempt { Decoded, Refused, Abandoned };

// Decoders keep their own failures inside; this is the last net for one that
// does not (an allocation failure thrown by the C++ library, say).
bool runCodec(bool (*codec)(PixImage&, PixFile*), PixImage& object, PixFile* stream, const char* faultMessage)
{
    try {
        return codec(object, stream);
    } catch (...) {
        object.SetLastError(faultMessage);
        return false;
    }
}

Attempt tryFormat(const PixFormatEntry& format, PixImage& target, PixFile& stream, int32_t start)
{
    std::unique_ptr<PixImage> object(format.create());
    if (!object) {
        return Attempt::Abandoned;
    }
    // Settings such as escapeCode and frameIndex reach the decoder this way;
    // the text of an earlier failure does not, or a success would carry it.
    object->AdoptInfoBlock(target);
    object->SetLastError("");
    if (runCodec(format.decode, *object, &stream, kDecoderFaultMessage)) {
        return target.TakeBuffersFrom(*object, true) ? Attempt::Decoded : Attempt::Abandoned;
    }
    if (format.keepsFrameCountOnFailure) {
        target.Info().frameCount = object->Info().frameCount;
    }
    // A decoder stopped by escapeCode has nothing to say and says nothing.
    if (object->LastError()[0] != '\0') {
        target.SetLastError(object->LastError());
    }
    stream.SeekTo(start, PixFile::kFromStart);
    return Attempt::Refused;
}

}  // namespace

bool pixDecodeWith(const PixFormatRegistry& formats, PixImage& target, PixFile* stream, uint32_t typeId)
{
    if (stream == nullptr) {
        target.SetLastError(kNullStreamMessage);
        return false;
    }
    const int32_t start = stream->Position();

    if (typeId != 0) {
        const PixFormatEntry* format = formats.Find(typeId);
        if (format == nullptr) {
            target.SetLastError(kUnknownDecodeMessage);
            return false;
        }
        return tryFormat(*format, target, *stream, start) == Attempt::Decoded;
    }

    for (uint32_t candidate : kPixTrialOrder) {
        const PixFormatEntry* format = formats.Find(candidate);
        // The JPEG 2000 family answers for 11 to 15 but is tried once.
        if (format == nullptr || candidate != format->firstTypeId) {
            continue;
        }
        switch (tryFormat(*format, target, *stream, start)) {
        case Attempt::Decoded:
            return true;
        case Attempt::Abandoned:
            return false;
        case Attempt::Refused:
            break;
        }
    }
    target.SetLastError(kUnknownDecodeMessage);
    return false;
}

bool pixEncodeWith(const PixFormatRegistry& formats, PixImage& source, PixFile* stream, uint32_t typeId)
{
    const PixFormatEntry* format = formats.Find(typeId);
    if (format == nullptr || format->encode == nullptr) {
        source.SetLastError(kUnknownEncodeMessage);
        return false;
    }
    std::unique_ptr<PixImage> object(format->create());
    if (!object) {
        return false;
    }
    // The encoder reads this image's buffers without owning them.
    object->BecomeGhostOf(&source);
    const bool encoded = runCodec(format->encode, *object, stream, kEncoderFaultMessage);
    if (!encoded) {
        source.SetLastError(object->LastError());
    }
    return encoded;
}

bool pixDecodeFileWith(const PixFormatRegistry& formats, PixImage& target, const wchar_t* path, uint32_t typeId)
{
    if (path == nullptr) {
        return false;
    }
    if (PixImage::FormatIdToIndex(typeId) != 0) {
        ScopedStdioFile file(_wfopen(path, L"rb"));
        if (!file) {
            return false;
        }
        PixIOFile stream(file.get());
        if (pixDecodeWith(formats, target, &stream, typeId)) {
            return true;
        }
    }

    // The asked format failed (or none was asked): try every format, and
    // when that fails too, report why the asked one failed.
    char askedFormatError[kPixLastErrorSize];
    std::memcpy(askedFormatError, target.LastError(), sizeof(askedFormatError));
    ScopedStdioFile file(_wfopen(path, L"rb"));
    if (!file) {
        return false;
    }
    PixIOFile stream(file.get());
    const bool decoded = pixDecodeWith(formats, target, &stream, 0);
    if (!decoded && typeId != 0) {
        target.SetLastError(askedFormatError);
    }
    return decoded;
}

bool pixEncodeFileWith(const PixFormatRegistry& formats, PixImage& source, const wchar_t* path, uint32_t typeId)
{
    if (path == nullptr) {
        return false;
    }
    ScopedStdioFile file(_wfopen(path, L"wb"));
    if (!file) {
        return false;
    }
    bool encoded;
    {
        PixIOFile stream(file.get());
        encoded = pixEncodeWith(formats, source, &stream, typeId);
    }
    // Buffered bytes reach the disk at fclose; a failure there loses them.
    if (std::fclose(file.release()) != 0 && encoded) {
        source.SetLastError(kFileWriteMessage);
        return false;
    }
    return encoded;
}

bool PixImage::Decode(PixFile* stream, uint32_t typeId)
{
    return pixDecodeWith(PixFormatRegistry::BuiltIn(), *this, stream, typeId);
}

bool PixImage::Encode(PixFile* stream, uint32_t typeId)
{
    return pixEncodeWith(PixFormatRegistry::BuiltIn(), *this, stream, typeId);
}

bool PixImage::DecodeFileHandle(FILE* handle, uint32_t typeId)
{
    PixIOFile stream(handle);
    return Decode(&stream, typeId);
}

bool PixImage::DecodeFromFile(const wchar_t* path, uint32_t typeId)
{
    return pixDecodeFileWith(PixFormatRegistry::BuiltIn(), *this, path, typeId);
}

bool PixImage::EncodeToFile(const wchar_t* path, uint32_t typeId)
{
    return pixEncodeFileWith(PixFormatRegistry::BuiltIn(), *this, path, typeId);
}
