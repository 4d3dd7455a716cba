/*
 * Builds synthetic camera raw files as byte strings: DNGs with optional previews, plain TIFF raws,
 * a Nokia container and lossless JPEG streams. For the TIFF kinds, pixels are first encoded into a
 * data string while directory entries are collected, with offsets counted from the start of that
 * data. The layout functions then work out where directories and data land, shift the marked
 * offsets and emit the bytes, so the data has to be complete before its directory is laid out. One
 * bit writer serves both the JPEG entropy stream and plain packed samples.
 */
#include "support/raw_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <jpeglib.h>

namespace image_test {

namespace {

// Collects bits most significant first into bytes. With stuffing on, as a JPEG entropy stream
// needs, a zero byte follows each 0xFF so that a decoder does not take it for a marker; packed
// samples must turn it off, or the extra bytes would shift what follows.
class BitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>(current_ << 1 | ((value >> i) & 1));
            if (++count_ == 8) {
                flushByte();
            }
        }
    }
    // Pads with one bits to the byte boundary.
    void finish()
    {
        // flushByte resets the count to zero, which ends the loop; a stream already on a byte
        // boundary gets no padding.
        while (count_ != 0) {
            put(1, 1);
        }
    }
    std::string bytes;
    bool stuffing = true;

private:
    void flushByte()
    {
        bytes += static_cast<char>(current_);
        if (stuffing && current_ == 0xFF) {
            bytes += '\0';
        }
        current_ = 0;
        count_ = 0;
    }
    uint8_t current_ = 0;
    int count_ = 0;
};

void put16be(std::string& out, unsigned value)
{
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Code lengths of the difference categories 0..16 (a valid prefix code).
const int kCategoryLengths[17] = {3, 3, 3, 3, 3, 3, 4, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The number of bits in the magnitude, which is also how many extra bits follow the code: 0 gives
// 0, 5 and -5 both give 3. The caller handles -32768 separately, so results used as table indexes
// here stay within 0..15.
int category(int diff)
{
    int magnitude = diff < 0 ? -diff : diff;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// TIFF little-endian building.
struct Entry {
    uint16_t tag;
    uint16_t type;
    // Counted in units of the type, not in bytes: three SHORT values have a count of 3 and a value
    // of 6 bytes.
    uint32_t count;
    // Already serialised little-endian. Its byte length decides whether layDirectory puts it in
    // the entry or after the table.
    std::string value;
    bool offsetsIntoData = false;  // LONG values are offsets from the data start
};

void add32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

void add16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

Entry shorts(uint16_t tag, std::initializer_list<unsigned> values)
{
    Entry e{tag, 3, static_cast<uint32_t>(values.size()), {}};
    for (unsigned v : values) {
        add16(e.value, v);
    }
    return e;
}

// With `offsets` set, the values are positions relative to the image data, and layDirectory adds
// the data's place in the file once that is known.
Entry longs(uint16_t tag, const std::vector<uint32_t>& values, bool offsets = false)
{
    Entry e{tag, 4, static_cast<uint32_t>(values.size()), {}, offsets};
    for (uint32_t v : values) {
        add32(e.value, v);
    }
    return e;
}

Entry ascii(uint16_t tag, const std::string& text)
{
    // The count includes the terminating zero, as TIFF requires for text.
    return Entry{tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0'};
}

Entry bytes(uint16_t tag, uint16_t type, const std::string& value)
{
    // The count equals the byte length, so this fits only types whose units are one byte wide.
    return Entry{tag, type, static_cast<uint32_t>(value.size()), value};
}

Entry rationals(uint16_t tag, bool isSigned, const std::vector<double>& values)
{
    Entry e{tag, static_cast<uint16_t>(isSigned ? 10 : 5), static_cast<uint32_t>(values.size()), {}};
    for (double v : values) {
        // Four decimals survive: 0.5 becomes 5000/10000 and -0.25 becomes -2500/10000. Going
        // through int32_t keeps the two's complement pattern of a negative numerator, which the
        // signed type reads back.
        add32(e.value, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 10000))));
        add32(e.value, 10000);
    }
    return e;
}

// The bytes a directory takes: its table, then the values too large to
// stand in it, each at an even offset.
uint32_t laidSize(const std::vector<Entry>& entries)
{
    // A 2-byte entry count, 12 bytes per entry and a 4-byte link to the next directory. Two
    // entries, one with a 7-byte value, take 2 + 24 + 4 + 8 = 38 bytes. This has to agree with
    // what layDirectory emits, since callers place data and further directories by it.
    uint32_t size = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    for (const Entry& e : entries) {
        if (e.value.size() > 4) {
            size += static_cast<uint32_t>((e.value.size() + 1) & ~size_t{1});
        }
    }
    return size;
}

// One directory laid out at `at`, its values after it; values marked as
// offsets into the data count from `dataAt`.
std::string layDirectory(std::vector<Entry> entries, uint32_t at, uint32_t dataAt)
{
    // TIFF wants entries in ascending tag order. Sorting here lets callers append tags in whatever
    // order suits them; the vector is a copy, so theirs keeps its order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const uint32_t valuesAt = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::string out;
    add16(out, static_cast<unsigned>(entries.size()));
    std::string values;
    for (Entry& e : entries) {
        // The shift comes before the choice between inline and separate storage, so a single
        // offset held in the entry is corrected just like a long list of them.
        if (e.offsetsIntoData) {
            for (size_t i = 0; i + 4 <= e.value.size(); i += 4) {
                uint32_t v = 0;
                memcpy(&v, e.value.data() + i, 4);
                v += dataAt;
                memcpy(&e.value[i], &v, 4);
            }
        }
        add16(out, e.tag);
        add16(out, e.type);
        add32(out, e.count);
        if (e.value.size() > 4) {
            add32(out, valuesAt + static_cast<uint32_t>(values.size()));
            values += e.value;
            // Keeps the next value at an even offset and matches the rounding in laidSize.
            if (values.size() & 1) {
                values += '\0';
            }
        } else {
            // A value of up to 4 bytes stands in the offset field itself, first byte first, with
            // zeros filling the rest.
            std::string inline4 = e.value;
            inline4.resize(4, '\0');
            out += inline4;
        }
    }
    // A zero link ends the chain. A second directory is therefore reached only through an entry
    // that names it, not by following links.
    add32(out, 0);
    return out + values;
}

std::string tiffHeader(uint32_t firstDirectoryAt)
{
    std::string out = "II";
    add16(out, 42);
    add32(out, firstDirectoryAt);
    return out;
}

uint32_t evenSize(const std::string& bytes)
{
    // Rounds up to an even length: 5 becomes 6 and 6 stays 6.
    return static_cast<uint32_t>((bytes.size() + 1) & ~size_t{1});
}

// Header, one directory, its values, then the data; or, with `dataFirst`,
// the data right after the header and the directory after it.
std::string writeTiff(const std::vector<Entry>& entries, const std::string& data, bool dataFirst = false)
{
    // The header takes 8 bytes, so whichever part comes first starts there. With 5 bytes of data
    // placed first, the directory lands at 8 + 6 = 14 and the resize below fills the odd byte.
    const uint32_t directoryAt = dataFirst ? 8 + evenSize(data) : 8;
    const uint32_t dataAt = dataFirst ? 8 : directoryAt + laidSize(entries);
    std::string out = tiffHeader(directoryAt);
    if (dataFirst) {
        out += data;
        out.resize(directoryAt, '\0');
    }
    out += layDirectory(entries, directoryAt, dataAt);
    return dataFirst ? out : out + data;
}

// Header, the first directory, the one its SubIFDs entry names, then the
// data of each.
std::string writeTiffWithSubDirectory(std::vector<Entry> entries, const std::string& data,
                                      const std::vector<Entry>& subEntries, const std::string& subData)
{
    // A placeholder of the final size goes in first, because the second directory's position
    // depends on the length of the first, which includes this entry. Replacing four zero bytes
    // with the real offset leaves that length unchanged.
    entries.push_back(Entry{330, 4, 1, std::string(4, '\0')});
    const uint32_t subAt = 8 + laidSize(entries);
    entries.back().value.clear();
    add32(entries.back().value, subAt);
    // Both directories come before both data blocks, and each directory gets its own data start,
    // so offsets in one never count from the other's pixels.
    const uint32_t dataAt = subAt + laidSize(subEntries);
    const uint32_t subDataAt = dataAt + evenSize(data);
    std::string out = tiffHeader(8) + layDirectory(entries, 8, dataAt) + layDirectory(subEntries, subAt, subDataAt);
    out += data;
    // Pads odd data to the place already promised to the second directory.
    out.resize(subDataAt, '\0');
    return out + subData;
}

// Packs samples without gaps, high bits first, and fills the last byte with ones. Two 12-bit
// samples 0x123 and 0x456 become the bytes 12 34 56.
std::string packSamples(const uint16_t* samples, size_t count, int bits)
{
    BitWriter writer;
    writer.stuffing = false;
    for (size_t i = 0; i < count; ++i) {
        writer.put(samples[i], bits);
    }
    writer.finish();
    return writer.bytes;
}

}  // namespace

// Writes a complete lossless JPEG with one Huffman table shared by the components. Samples are
// expected interleaved, row by row, with columns * components values to a row. Each is predicted
// from its neighbours of the same component, and the difference is stored as a category code
// followed by that many extra bits.
std::string encodeLosslessJpeg(const std::vector<uint16_t>& samples, int columns, int rows, int components,
                               int precision, int predictor)
{
    uint32_t codes[17];
    uint8_t counts[16] = {};
    uint32_t code = 0;
    int symbol = 0;
    // Assigns canonical codes: they count up within a length and double on moving to the next.
    // Categories 0 to 5 get the 3-bit codes 0 to 5, then 6 << 1 = 12 starts the 4-bit ones, and 9
    // gets the 5-bit code 30. The decoder rebuilds the same codes from the counts and symbol order
    // written below, so both loops must visit the symbols alike.
    for (int length = 1; length <= 16; ++length) {
        for (int s = 0; s < 17; ++s) {
            if (kCategoryLengths[s] == length) {
                codes[s] = code++;
                counts[length - 1]++;
                ++symbol;
            }
        }
        code <<= 1;
    }
    std::string out = "\xFF\xD8";
    out += "\xFF\xC3";
    // A segment's length counts its own two bytes but not the marker. For two components that
    // makes 14.
    put16be(out, 8 + 3 * components);
    out += static_cast<char>(precision);
    put16be(out, rows);
    put16be(out, columns);
    out += static_cast<char>(components);
    for (int c = 0; c < components; ++c) {
        out += static_cast<char>(c + 1);
        out += '\x11';
        out += '\0';
    }
    out += "\xFF\xC4";
    // Length field, table id, 16 counts and 17 symbols: 36 bytes.
    put16be(out, 2 + 1 + 16 + 17);
    out += '\0';
    for (uint8_t count : counts) {
        out += static_cast<char>(count);
    }
    for (int length = 1; length <= 16; ++length) {
        for (int s = 0; s < 17; ++s) {
            if (kCategoryLengths[s] == length) {
                out += static_cast<char>(s);
            }
        }
    }
    out += "\xFF\xDA";
    put16be(out, 6 + 2 * components);
    out += static_cast<char>(components);
    for (int c = 0; c < components; ++c) {
        out += static_cast<char>(c + 1);
        out += '\0';
    }
    out += static_cast<char>(predictor);
    out += '\0';
    out += '\0';
    BitWriter writer;
    const int width = columns * components;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            for (int c = 0; c < components; ++c) {
                const int index = row * width + col * components + c;
                const int x = samples[index];
                int pred = 0;
                // The first pixel has no neighbour, so it is predicted as half the range, 2048 at
                // 12 bits. The rest of the first row uses the left sample and the first column the
                // one above, whatever predictor was asked for; the choice applies only where all
                // three neighbours exist.
                if (row == 0 && col == 0) {
                    pred = 1 << (precision - 1);
                } else if (col == 0) {
                    pred = samples[index - width];
                } else if (row == 0) {
                    pred = samples[index - components];
                } else {
                    const int a = samples[index - components];
                    const int b = samples[index - width];
                    const int cc = samples[index - width - components];
                    switch (predictor) {
                    case 2: pred = b; break;
                    case 3: pred = cc; break;
                    case 4: pred = a + b - cc; break;
                    case 5: pred = a + ((b - cc) >> 1); break;
                    case 6: pred = b + ((a - cc) >> 1); break;
                    case 7: pred = (a + b) >> 1; break;
                    // Predictor 1, the left neighbour, arrives here, as does a number outside 2 to
                    // 7.
                    default: pred = a;
                    }
                }
                // Differences are taken modulo 65536, which the decoder undoes when it adds them
                // back. With x = 65535 and a prediction of 0 the difference is -1, which needs one
                // extra bit instead of sixteen.
                int diff = static_cast<int16_t>(static_cast<uint16_t>(x - pred));
                // This is the one difference of category 16, and lossless JPEG stores no extra
                // bits after its code.
                if (diff == -32768) {
                    writer.put(codes[16], kCategoryLengths[16]);
                    continue;
                }
                const int cat = category(diff);
                writer.put(codes[cat], kCategoryLengths[cat]);
                if (cat) {
                    // Negative values are stored offset so that their top bit is 0, which tells
                    // the decoder the sign. In category 2, the values -3, -2, 2 and 3 become 00,
                    // 01, 10 and 11.
                    writer.put(static_cast<uint32_t>(diff < 0 ? diff + (1 << cat) - 1 : diff), cat);
                }
            }
        }
    }
    writer.finish();
    out += writer.bytes;
    out += "\xFF\xD9";
    return out;
}

namespace {

void addTileTags(std::vector<Entry>& entries, int tileWidth, int tileHeight, const std::vector<uint32_t>& offsets,
                 const std::vector<uint32_t>& sizes)
{
    entries.push_back(longs(322, {static_cast<uint32_t>(tileWidth)}));
    entries.push_back(longs(323, {static_cast<uint32_t>(tileHeight)}));
    // Only the offsets are marked for shifting; sizes stay as they are.
    entries.push_back(longs(324, offsets, true));
    entries.push_back(longs(325, sizes));
}

// Appends the tiles of a width x height image to `data`, each made by
// tileAt(top, left), and the directory's tile tags to `entries`.
template <class TileAt>
void addTiles(std::vector<Entry>& entries, std::string& data, int width, int height, int tileWidth, int tileHeight,
              TileAt tileAt)
{
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> sizes;
    // Tiles go left to right, then top to bottom, the order TIFF numbers them in. Those at the
    // right and bottom edges may reach past the image, and tileAt has to supply the full tile
    // there too.
    for (int top = 0; top < height; top += tileHeight) {
        for (int left = 0; left < width; left += tileWidth) {
            const std::string tile = tileAt(top, left);
            offsets.push_back(static_cast<uint32_t>(data.size()));
            sizes.push_back(static_cast<uint32_t>(tile.size()));
            data += tile;
            // The size was recorded before this, so the padding byte belongs to no tile but keeps
            // the next offset even.
            if (data.size() & 1) {
                data += '\0';
            }
        }
    }
    addTileTags(entries, tileWidth, tileHeight, offsets, sizes);
}

// The colour filter array tags of a 2 x 2 pattern of red, green and blue.
void addCfaTags(std::vector<Entry>& entries, const uint8_t pattern[4], int layout)
{
    entries.push_back(shorts(33421, {2, 2}));
    entries.push_back(bytes(33422, 1, std::string(reinterpret_cast<const char*>(pattern), 4)));
    // The explicit length is needed because the string begins with a zero byte.
    entries.push_back(bytes(50710, 1, std::string("\0\1\2", 3)));
    entries.push_back(shorts(50711, {static_cast<unsigned>(layout)}));
}

// The raw image's own tags, its data in `data`.
std::vector<Entry> rawImageEntries(const DngSpec& spec, std::string& data)
{
    // One sample per pixel means colour filter array data; other counts are tagged as already
    // separated colour. This also decides whether the pattern tags are added at the end.
    const bool cfa = spec.samplesPerPixel == 1;
    std::vector<Entry> entries;
    entries.push_back(longs(254, {0}));
    entries.push_back(longs(256, {static_cast<uint32_t>(spec.width)}));
    entries.push_back(longs(257, {static_cast<uint32_t>(spec.height)}));
    if (spec.samplesPerPixel == 3) {
        entries.push_back(shorts(258, {static_cast<unsigned>(spec.bits), static_cast<unsigned>(spec.bits),
                                       static_cast<unsigned>(spec.bits)}));
    } else {
        entries.push_back(shorts(258, {static_cast<unsigned>(spec.bits)}));
    }
    entries.push_back(shorts(259, {static_cast<unsigned>(spec.compression)}));
    entries.push_back(shorts(262, {cfa ? 32803u : 34892u}));
    entries.push_back(shorts(277, {static_cast<unsigned>(spec.samplesPerPixel)}));
    const int spp = spec.samplesPerPixel;
    // Past the frame, a tile holds zeros, or its last row and column again.
    auto region = [&spec, spp](int top, int left, int rows, int cols) {
        std::vector<uint16_t> part(static_cast<size_t>(rows) * cols * spp, 0);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                int y = top + r;
                int x = left + c;
                if (spec.tilePaddingRepeatsEdge) {
                    y = std::min(y, spec.height - 1);
                    x = std::min(x, spec.width - 1);
                }
                for (int s = 0; s < spp; ++s) {
                    if (y < spec.height && x < spec.width) {
                        part[(static_cast<size_t>(r) * cols + c) * spp + s] =
                            spec.samples[(static_cast<size_t>(y) * spec.width + x) * spp + s];
                    }
                }
            }
        }
        return part;
    };
    auto encodePart = [&spec, spp, cfa](const std::vector<uint16_t>& part, int rows, int cols) {
        if (spec.compression == 7) {
            const int components = cfa ? spec.jpegComponents : spp;
            // The JPEG may claim a different shape from the image while the samples keep their
            // order. A row of 8 filter array samples with 2 components is coded as 4 columns,
            // which changes the neighbours used for prediction but not the sequence decoded.
            const int jpegColumns = cols * spp / components;
            std::string stream = encodeLosslessJpeg(part, jpegColumns, rows, components, spec.bits, 1);
            std::string emptySegments;
            for (int i = 0; i < spec.jpegEmptySegments; ++i) {
                emptySegments += std::string("\xFF\xE1\x00\x02", 4);
            }
            // Goes right after the two-byte start marker. Each inserted segment has length 2,
            // which covers just the length field, so it carries no content.
            return stream.insert(2, emptySegments);
        }
        if (spec.bits == 16) {
            std::string raw;
            for (uint16_t v : part) {
                add16(raw, v);
            }
            return raw;
        }
        std::string packed;
        // Rows are packed one at a time so that each starts on a byte boundary. Three 12-bit
        // samples make 36 bits, so the row takes 5 bytes.
        for (int r = 0; r < rows; ++r) {
            packed += packSamples(part.data() + static_cast<size_t>(r) * cols * spp, static_cast<size_t>(cols) * spp,
                                  spec.bits);
        }
        return packed;
    };
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> sizes;
    if (spec.tileWidth && spec.tilesNameOneFrame) {
        // Both divisions round up: a width of 100 with tiles of 64 needs 2 across. The whole frame
        // is encoded once, and each tile entry then gives offset 0 and the full size. Taking
        // data.size() as that size relies on `data` being empty on entry, as writeDng passes it.
        const size_t tiles = static_cast<size_t>((spec.width + spec.tileWidth - 1) / spec.tileWidth) *
                             ((spec.height + spec.tileHeight - 1) / spec.tileHeight);
        data += encodePart(region(0, 0, spec.height, spec.width), spec.height, spec.width);
        addTileTags(entries, spec.tileWidth, spec.tileHeight, std::vector<uint32_t>(tiles, 0),
                    std::vector<uint32_t>(tiles, static_cast<uint32_t>(data.size())));
    } else if (spec.tileWidth) {
        addTiles(entries, data, spec.width, spec.height, spec.tileWidth, spec.tileHeight, [&](int top, int left) {
            return encodePart(region(top, left, spec.tileHeight, spec.tileWidth), spec.tileHeight, spec.tileWidth);
        });
    } else {
        // Zero rows per strip means one strip for the whole image. The last strip may be shorter,
        // as with 10 rows in strips of 4, which gives 4, 4 and 2.
        const int rowsPerStrip = spec.rowsPerStrip ? spec.rowsPerStrip : spec.height;
        for (int top = 0; top < spec.height; top += rowsPerStrip) {
            const int rows = std::min(rowsPerStrip, spec.height - top);
            const std::string strip = encodePart(region(top, 0, rows, spec.width), rows, spec.width);
            // The data starts at an even offset, so the alignment holds in the file too.
            data.resize((data.size() + spec.stripAlignment - 1) / spec.stripAlignment * spec.stripAlignment, '\0');
            offsets.push_back(static_cast<uint32_t>(data.size()));
            sizes.push_back(static_cast<uint32_t>(strip.size()));
            data += strip;
            // The gap goes only between strips. The alignment above then rounds up from the end of
            // the gap: with 10 bytes so far, a gap of 3 and an alignment of 8, the next strip
            // starts at 16.
            if (top + rows < spec.height) {
                data.append(static_cast<size_t>(spec.stripGap), '\0');
            }
        }
        entries.push_back(longs(273, offsets, true));
        entries.push_back(longs(278, {static_cast<uint32_t>(rowsPerStrip)}));
        entries.push_back(longs(279, sizes));
    }
    if (cfa) {
        addCfaTags(entries, spec.cfa, spec.cfaLayout);
    }
    entries.push_back(longs(50714, {spec.black}));
    entries.push_back(longs(50717, {spec.white}));
    // A zero third value stands for no active area, and the tag is left out.
    if (spec.activeArea[2]) {
        entries.push_back(longs(50829, {spec.activeArea[0], spec.activeArea[1], spec.activeArea[2], spec.activeArea[3]}));
    }
    return entries;
}

// The tags of the whole file, which a DNG keeps in its first directory.
std::vector<Entry> dngFileEntries(const DngSpec& spec)
{
    std::vector<Entry> entries;
    entries.push_back(ascii(271, spec.make));
    entries.push_back(ascii(272, spec.model));
    entries.push_back(shorts(274, {static_cast<unsigned>(spec.orientation)}));
    // Empty software, colour matrix and neutral values leave their tags out altogether, so a file
    // without them can be made.
    if (!spec.software.empty()) {
        entries.push_back(ascii(305, spec.software));
    }
    entries.push_back(bytes(50706, 1, std::string("\1\1\0\0", 4)));
    entries.push_back(ascii(50708, spec.make + " " + spec.model));
    if (!spec.colorMatrix.empty()) {
        entries.push_back(rationals(50721, true, spec.colorMatrix));
    }
    if (!spec.asShotNeutral.empty()) {
        entries.push_back(rationals(50728, false, spec.asShotNeutral));
    }
    return entries;
}

// Baseline JPEG of 8-bit RGB rows, stored as YCbCr.
std::string encodeBaselineJpeg(const std::string& rgb, int width, int height)
{
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output and may replace it as it grows. The pointer and size are final
    // only after jpeg_finish_compress, and the buffer remains the caller's to free.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Has to come after the input colour space is set, since the defaults, YCbCr storage among
    // them, are derived from it.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both selects the row and ends the loop.
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<char*>(rgb.data() + static_cast<size_t>(compressor.next_scanline) * width * 3));
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&compressor);
    free(buffer);
    return out;
}

// The colours of a copy's colour filter array: another pattern than the raw
// image's, in the staggered layout.
const uint8_t kCopyPattern[4] = {2, 1, 1, 0};
constexpr int kCopyLayout = 2;

// A preview of 8-bit RGB, or a copy of 16-bit colour filter array samples,
// in one strip (uncompressed or a baseline JPEG) or in tiles, its data in
// `data`.
std::vector<Entry> previewEntries(const DngSpec& spec, std::string& data)
{
    // A size of zero takes over the raw image's own.
    const int width = spec.previewWidth ? spec.previewWidth : spec.width;
    const int height = spec.previewHeight ? spec.previewHeight : spec.height;
    const bool cfa = spec.previewCfa;
    // The pixels of `rows` rows of `cols` from (top, left); zeros past the edges.
    auto pixels = [width, height, cfa](int top, int left, int rows, int cols) {
        std::string out;
        for (int y = top; y < top + rows; ++y) {
            for (int x = left; x < left + cols; ++x) {
                const bool inside = x < width && y < height;
                if (cfa) {
                    // The pixels are a fixed function of position, so a test can work out what to
                    // expect without a stored image. At x = 1, y = 2 the filter array value is 977
                    // + 262 = 1239; at x = 2, y = 1 the RGB bytes are 11, 127 and 3.
                    add16(out, inside ? static_cast<unsigned>(x * 977 + y * 131) & 0xFFFF : 0);
                    continue;
                }
                out += static_cast<char>(inside ? x * 5 + y : 0);
                out += static_cast<char>(inside ? 128 + x - y * 3 : 0);
                out += static_cast<char>(inside ? x ^ y : 0);
            }
        }
        return out;
    };
    std::vector<Entry> entries = {
        longs(256, {static_cast<uint32_t>(width)}),
        longs(257, {static_cast<uint32_t>(height)}),
        cfa ? shorts(258, {16}) : shorts(258, {8, 8, 8}),
        shorts(259, {spec.previewJpeg ? 7u : 1u}),
        shorts(262, {cfa ? 32803u : (spec.previewJpeg ? 6u : 2u)}),
        shorts(277, {cfa ? 1u : 3u}),
    };
    if (spec.previewTileWidth) {
        const int tileWidth = spec.previewTileWidth;
        const int tileHeight = spec.previewTileHeight;
        addTiles(entries, data, width, height, tileWidth, tileHeight,
                 [&](int top, int left) { return pixels(top, left, tileHeight, tileWidth); });
    } else {
        data = pixels(0, 0, height, width);
        if (spec.previewJpeg) {
            data = encodeBaselineJpeg(data, width, height);
        }
        entries.push_back(longs(273, {0}, true));
        entries.push_back(longs(278, {static_cast<uint32_t>(height)}));
        // Taken after any JPEG encoding, so it is the stored size and not the pixel size.
        entries.push_back(longs(279, {static_cast<uint32_t>(data.size())}));
    }
    if (cfa) {
        addCfaTags(entries, kCopyPattern, kCopyLayout);
    }
    if (spec.previewMarked) {
        entries.push_back(longs(254, {1}));
    }
    return entries;
}

// Takes the first list by value, so the caller's stays intact. The order of the result does not
// matter, because layDirectory sorts it.
std::vector<Entry> joined(std::vector<Entry> entries, const std::vector<Entry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

}  // namespace

// The raw image is encoded first in each case, since its entries need the finished strip or tile
// sizes. The preview setting then decides which image owns the first directory; the file-wide tags
// go there either way, and the other image goes into the sub-directory. The data-first layout
// applies only without a preview.
std::string writeDng(const DngSpec& spec)
{
    std::string rawData;
    const std::vector<Entry> raw = rawImageEntries(spec, rawData);
    std::string previewData;
    switch (spec.preview) {
    case DngPreview::firstWithRawInSubIfd: {
        const std::vector<Entry> preview = previewEntries(spec, previewData);
        return writeTiffWithSubDirectory(joined(preview, dngFileEntries(spec)), previewData, raw, rawData);
    }
    case DngPreview::inSubIfdOfRaw: {
        const std::vector<Entry> preview = previewEntries(spec, previewData);
        return writeTiffWithSubDirectory(joined(raw, dngFileEntries(spec)), rawData, preview, previewData);
    }
    case DngPreview::none:
        break;
    }
    return writeTiff(joined(raw, dngFileEntries(spec)), rawData, spec.dataFirst);
}

std::string writePlainTiffRaw(int width, int height, int bits, const std::vector<uint16_t>& samples,
                              const std::string& make, const std::string& software)
{
    std::string data;
    if (bits == 8) {
        for (uint16_t v : samples) {
            data += static_cast<char>(v);
        }
    } else if (bits == 16) {
        for (uint16_t v : samples) {
            add16(data, v);
        }
    } else {
        // The samples form one continuous bit stream, with no byte boundary between rows as the
        // DNG strips have, and zero bytes then fill it to a multiple of 4. Three 12-bit samples
        // take 5 bytes, padded to 8.
        data = packSamples(samples.data(), samples.size(), bits);
        while (data.size() % 4) {
            data += '\0';
        }
    }
    std::vector<Entry> entries = {
        longs(256, {static_cast<uint32_t>(width)}),
        longs(257, {static_cast<uint32_t>(height)}),
        shorts(258, {static_cast<unsigned>(bits)}),
        shorts(259, {1}),
        shorts(262, {32803}),
        ascii(271, make),
        ascii(272, "Plain"),
        longs(273, {0}, true),
        shorts(277, {1}),
        longs(279, {static_cast<uint32_t>(data.size())}),
    };
    if (!software.empty()) {
        entries.push_back(ascii(305, software));
    }
    return writeTiff(entries, data);
}

std::string writeNokiaRaw(int width, int height, const std::vector<uint16_t>& samples)
{
    // The length is given because the string holds zero bytes. Unlike the TIFF files, this header
    // stores its numbers big-endian.
    std::string out("\0\1\0\1\0@", 6);
    std::string make = "Nokia";
    make.resize(8, '\0');
    std::string model = "N-Synth";
    model.resize(8, '\0');
    out += make + model + std::string(16, '\0');
    // The header's exact length: 6 + 8 + 8 + 16 bytes so far, plus the four 16-bit numbers that
    // follow. Changing a field above means changing this too.
    const unsigned dataAt = 46;
    put16be(out, dataAt);
    put16be(out, 0);
    put16be(out, static_cast<unsigned>(width));
    put16be(out, static_cast<unsigned>(height));
    for (int row = 0; row < height; ++row) {
        // Four 10-bit samples fill five bytes: the upper 8 bits of each, then one byte of the low
        // pairs with the first sample lowest. Low pairs 1, 2, 3 and 0 give 1 + 8 + 48 = 57. The
        // width has to be a multiple of 4, or a group would run into the next row.
        for (int col = 0; col < width; col += 4) {
            uint8_t low = 0;
            for (int k = 0; k < 4; ++k) {
                const uint16_t v = samples[static_cast<size_t>(row) * width + col + k];
                out += static_cast<char>(v >> 2);
                low = static_cast<uint8_t>(low | (v & 3) << (2 * k));
            }
            out += static_cast<char>(low);
        }
    }
    return out;
}

}  // namespace image_test
