/*
 * Builds and edits PNG files chunk by chunk and passes in-memory bytes through the image decoder
 * and encoder. be16 and be32 write the big-endian numbers, pngChunk frames type and data with a
 * length and a CRC, and buildPng strings such chunks together. pngChunks goes the other way and
 * yields the offsets that withChunkByte needs to alter a byte. pictureRgba works out a pixel's
 * final alpha.
 */
#include "png_fixtures.h"

#include <zlib.h>

#include <algorithm>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "decoded_dump.h"
#include "mem_stream.h"
#include "utility/scoped_resource.h"

namespace image_test {

namespace {

const char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t kSignatureBytes = 8;

uint32_t crcOf(const std::string& typeAndData)
{
    // A PNG chunk's CRC covers the type and the data but not the length, so callers pass those two
    // joined.
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
}

uint32_t readBe32(const std::string& bytes, size_t at)
{
    // Going through uint8_t first keeps a byte of 0x80 or more from being sign-extended over the
    // higher bytes. The caller makes sure that four bytes are there.
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

}  // namespace

std::string be16(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string be32(uint32_t value)
{
    return be16(static_cast<uint16_t>(value >> 16)) + be16(static_cast<uint16_t>(value & 0xFFFF));
}

std::vector<PngChunk> pngChunks(const std::string& file)
{
    std::vector<PngChunk> chunks;
    size_t at = kSignatureBytes;
    // A chunk's framing takes 12 bytes: length, type and CRC at 4 each. This condition keeps the
    // subtraction below from wrapping, and subtracting there avoids an overflow with a huge
    // length. An IHDR with 13 data bytes at offset 8 puts the next chunk at 33. The signature
    // itself is not checked.
    while (at + 12 <= file.size()) {
        const uint32_t length = readBe32(file, at);
        if (length > file.size() - at - 12) {
            break;
        }
        chunks.push_back({at, length, file.substr(at + 4, 4)});
        at += 12 + static_cast<size_t>(length);
    }
    return chunks;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crcOf(body));
}

std::string withChunkByte(const std::string& file, const PngChunk& chunk, size_t at, char value)
{
    std::string changed = file;
    // Data starts 8 bytes into the chunk, after length and type. The index must be below
    // chunk.length, and the chunk must have been read from this same file.
    changed[chunk.offset + 8 + at] = value;
    const std::string body = changed.substr(chunk.offset + 4, 4 + chunk.length);
    // The file keeps its size, so offsets from pngChunks stay valid for the result and edits can
    // be chained.
    return changed.replace(chunk.offset + 8 + chunk.length, 4, be32(crcOf(body)));
}

std::string physData(uint32_t perUnitX, uint32_t perUnitY, uint8_t unit)
{
    return be32(perUnitX) + be32(perUnitY) + std::string(1, static_cast<char>(unit));
}

std::string buildPng(const PngSpec& spec)
{
    std::string ihdr = be32(spec.width) + be32(spec.height);
    ihdr += static_cast<char>(spec.bitDepth);
    ihdr += static_cast<char>(spec.colorType);
    // Compression, filter and interlace method, each 0; they complete the 13 bytes of IHDR.
    ihdr += std::string(3, '\0');

    std::string raw;
    // Rows go in without a check against width, height or bit depth, so a spec can describe data
    // that does not fit its header.
    for (const std::string& row : spec.rows) {
        raw += '\0';
        raw += row;
    }
    // compressBound gives the worst case for the buffer; compress2 then replaces packedSize with
    // the real length, to which the string is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);

    std::string file(kSignature, kSignatureBytes);
    file += pngChunk("IHDR", ihdr);
    if (!spec.plte.empty()) {
        file += pngChunk("PLTE", spec.plte);
    }
    if (!spec.trns.empty()) {
        file += pngChunk("tRNS", spec.trns);
    }
    if (!spec.phys.empty()) {
        file += pngChunk("pHYs", spec.phys);
    }
    // Appended without framing, so complete chunks, as pngChunk returns them, are needed to keep
    // the file well formed.
    file += spec.extra;
    file += pngChunk("IDAT", packed);
    file += pngChunk("IEND", "");
    return file;
}

RGBQUAD pictureRgba(const PixImage& image, int32_t x, int32_t topRow)
{
    const int32_t y = image.Height() - 1 - topRow;
    RGBQUAD colour = image.ColorAtUnchecked(x, y);
    const ImageInfoBlock& info = image.Info();
    if (image.AlphaPlane() != nullptr) {
        colour.rgbReserved = image.AlphaAt(x, y);
    } else if (image.PaletteSize() != 0 && info.paletteHasAlpha) {
        // ColorAtUnchecked already holds the entry's fourth byte.
    } else if (info.transparentIndex >= 0 && image.PaletteSize() != 0) {
        colour.rgbReserved = image.IndexAtUnchecked(x, y) == info.transparentIndex ? 0 : 255;
    } else if (info.transparentIndex >= 0) {
        // Without a palette the index merely switches keying on; the pixel is matched against
        // transparentColor by its three colour bytes.
        const RGBQUAD key = info.transparentColor;
        const bool keyed =
            colour.rgbBlue == key.rgbBlue && colour.rgbGreen == key.rgbGreen && colour.rgbRed == key.rgbRed;
        colour.rgbReserved = keyed ? 0 : 255;
    } else {
        colour.rgbReserved = 255;
    }
    return colour;
}

bool decodeBytes(PixImage& image, const std::string& bytes, uint32_t typeId)
{
    // Handed over before decoding, so that this has happened even if Decode does not return.
    dumpDecodedBytes(bytes);
    PixMemFile stream;
    fillStream(stream, bytes);
    return image.Decode(&stream, typeId);
}

std::string encodeBytes(PixImage& image, uint32_t typeId, bool* encoded)
{
    PixMemFile out;
    out.OpenBuffer();
    const bool ok = image.Encode(&out, typeId);
    if (encoded != nullptr) {
        *encoded = ok;
    }
    // A failed Encode does not clear the result: what the stream holds is returned, and the
    // encoded flag alone tells of the failure.
    if (out.Data() == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.TotalSize()));
}

std::vector<std::wstring> filesIn(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    utility::ScopedFindHandle search(FindFirstFileW((folder + L"\\" + pattern).c_str(), &found));
    if (!search) {
        return files;
    }
    // FindFirstFileW has already filled in the first match, hence the test at the end.
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folder + L"\\" + found.cFileName);
        }
    } while (FindNextFileW(search.get(), &found));
    // The search order depends on the file system; sorting makes it repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::wstring depsTestdata(const wchar_t* relative)
{
    return std::wstring(VANTOR_DEPS_TESTDATA_W) + L"\\" + relative;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        // Works per UTF-16 unit, so a surrogate pair becomes two question marks.
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace image_test
