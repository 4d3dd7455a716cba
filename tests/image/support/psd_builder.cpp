/*
 * Assembles PSD files in memory from nested byte strings, with the big-endian numbers written by
 * be16 and be32. Small functions return finished pieces (resources, layer records, channel data,
 * descriptor items), larger ones join them, and psdDocumentBytes puts the sections in file order.
 * Sizes are mostly taken from the finished inner piece, so building goes from the inside out.
 * Channel functions prepend a two-byte compression code, whereas psdPackBitsRows leaves that to
 * its caller. psdRichDocument combines nearly all of this into one document with layers, effects,
 * a pattern and extra channels.
 */
#include "psd_builder.h"

#include <zlib.h>

#include <cstring>

namespace image_test {

std::string beF64(double value)
{
    uint64_t bits = 0;
    // Copying the bits gives the IEEE 754 pattern without an aliasing violation; 1.0 comes out as
    // 3F F0 followed by six zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    return be32(static_cast<uint32_t>(bits >> 32)) + be32(static_cast<uint32_t>(bits));
}

std::string lengthPrefixed(const std::string& bytes)
{
    // The length counts the bytes that follow and not its own four.
    return be32(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string psdFileHeader(uint16_t channels, int32_t height, int32_t width, uint16_t depth, uint16_t mode)
{
    // Height is stored before width, and the parameters follow that order. The result is 26 bytes
    // long: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2.
    return std::string("8BPS") + be16(1) + std::string(6, '\0') + be16(channels) + be32(static_cast<uint32_t>(height)) +
           be32(static_cast<uint32_t>(width)) + be16(depth) + be16(mode);
}

std::string psdResource(uint16_t id, const std::string& data)
{
    // The two zero bytes are an empty name: a length byte of 0 and its padding to an even size.
    std::string block = std::string("8BIM") + be16(id) + std::string(2, '\0') + lengthPrefixed(data);
    // The padding byte is not counted in the stored length. Three bytes of data are stored with
    // length 3 but take up four, and a reader has to step over the fourth to find the next block.
    if (data.size() % 2 != 0) {
        block += '\0';
    }
    return block;
}

std::string psdAdditionalInfo(const char* key, const std::string& data)
{
    // The key is appended as a C string, so it must be exactly four characters long or the length
    // field after it moves.
    std::string block = std::string("8BIM") + key + lengthPrefixed(data);
    if (data.size() % 2 != 0) {
        block += '\0';
    }
    return block;
}

std::string psdLayerRecord(const PsdLayerSpec& layer)
{
    std::string record = be32(static_cast<uint32_t>(layer.top)) + be32(static_cast<uint32_t>(layer.left)) +
                         be32(static_cast<uint32_t>(layer.bottom)) + be32(static_cast<uint32_t>(layer.right));
    record += be16(static_cast<uint16_t>(layer.channels.size()));
    for (const PsdChannel& channel : layer.channels) {
        // The stored size includes the two-byte compression code, because the channel functions
        // put that code into the stored bytes. The pixel data itself is written later, by
        // psdLayerInfo.
        record += be16(static_cast<uint16_t>(channel.id)) + be32(static_cast<uint32_t>(channel.stored.size()));
    }
    record += "8BIM" + layer.blendKey;
    record += static_cast<char>(layer.opacity);
    record += static_cast<char>(layer.clipping);
    record += static_cast<char>(layer.flags);
    record += '\0';
    // A Pascal string whose length byte counts towards the padding to four: "text" takes 1 + 4
    // bytes and is filled up to 8, while "picture" takes exactly 8. A name must stay within 255
    // bytes to fit the length byte.
    std::string name(1, static_cast<char>(layer.name.size()));
    name += layer.name;
    while (name.size() % 4 != 0) {
        name += '\0';
    }
    // Mask data brings its own length field, so an absent mask is written as a length of 0. Name
    // and extra blocks follow directly and would be misread without it.
    const std::string mask = layer.maskData.empty() ? be32(0) : layer.maskData;
    return record + lengthPrefixed(mask + layer.blendingRanges + name + layer.extra);
}

std::string psdLayerInfo(const std::vector<PsdLayerSpec>& layers, int16_t storedCount)
{
    // A storedCount of 0 means the real number of layers. Another value is written as it is, which
    // allows the negative count that marks merged transparency, or a count that does not match the
    // records.
    std::string content =
        be16(static_cast<uint16_t>(storedCount != 0 ? storedCount : static_cast<int16_t>(layers.size())));
    for (const PsdLayerSpec& layer : layers) {
        content += psdLayerRecord(layer);
    }
    // Channel data follows after the last record, in the same layer and channel order. A reader
    // finds each piece by adding up the sizes in the records, so the two loops must stay in step.
    for (const PsdLayerSpec& layer : layers) {
        for (const PsdChannel& channel : layer.channels) {
            content += channel.stored;
        }
    }
    // Unlike in psdResource, the padding goes in before the length is taken and is therefore
    // counted.
    if (content.size() % 2 != 0) {
        content += '\0';
    }
    return lengthPrefixed(content);
}

std::string psdLayerAndMask(const std::string& content)
{
    return lengthPrefixed(content);
}

std::string psdTransparencyMarkingLayers()
{
    // One default layer with a stored count of -1, followed by an empty global mask block.
    return psdLayerAndMask(psdLayerInfo({PsdLayerSpec{}}, -1) + be32(0));
}

std::string psdRawChannel(const std::string& plane)
{
    return be16(0) + plane;
}

std::string psdPackBitsRows(const std::vector<std::string>& rows)
{
    std::string table;
    std::string data;
    for (const std::string& row : rows) {
        std::string packed;
        // Writes literal runs alone: a header byte of n - 1 announces n plain bytes, with 128 as
        // the largest run. A row of 200 bytes becomes header 127 with 128 bytes and header 71 with
        // 72 bytes, 202 in total. The result is valid PackBits but slightly larger than its input.
        for (size_t at = 0; at < row.size(); at += 128) {
            const std::string run = row.substr(at, 128);
            packed += static_cast<char>(run.size() - 1);
            packed += run;
        }
        table += be16(static_cast<uint16_t>(packed.size()));
        data += packed;
    }
    // The sizes of all rows come first, then their data. A packed row must not exceed 65535 bytes,
    // since its size is stored in 16 bits.
    return table + data;
}

std::string psdPackBitsChannel(const std::string& plane, size_t rowBytes)
{
    std::vector<std::string> rows;
    // rowBytes must not be 0, or the loop would not advance. A plane that is not a whole number of
    // rows ends with a shorter one.
    for (size_t at = 0; at < plane.size(); at += rowBytes) {
        rows.push_back(plane.substr(at, rowBytes));
    }
    return be16(1) + psdPackBitsRows(rows);
}

std::string zlibCompress(const std::string& bytes)
{
    // Serves as capacity on the way into compress and holds the real length afterwards.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

std::string psdZipChannel(const std::string& plane, bool predicted, size_t rowBytes, int depth)
{
    std::string data = plane;
    if (predicted) {
        const size_t sample = depth == 16 ? 2 : 1;
        // Prediction restarts with each row, so a row's first sample is stored unchanged.
        for (size_t start = 0; start < data.size(); start += rowBytes) {
            const size_t end = std::min(data.size(), start + rowBytes);
            // Stops at the row's second sample, the last one with a left neighbour. The 8-bit row
            // 10, 12, 15 becomes 10, 2, 3. Differences are taken from plane and written to data,
            // so values already replaced do not enter later ones.
            for (size_t i = end; i >= start + 2 * sample; i -= sample) {
                const size_t at = i - sample;
                if (sample == 2) {
                    const unsigned current =
                        (static_cast<uint8_t>(plane[at]) << 8) | static_cast<uint8_t>(plane[at + 1]);
                    const unsigned previous =
                        (static_cast<uint8_t>(plane[at - 2]) << 8) | static_cast<uint8_t>(plane[at - 1]);
                    // Differences wrap at 16 bits: from 0x0100 down to 0x00FF gives 0xFFFF, which
                    // a reader adds back modulo 65536.
                    const unsigned delta = (current - previous) & 0xFFFF;
                    data[at] = static_cast<char>(delta >> 8);
                    data[at + 1] = static_cast<char>(delta);
                } else {
                    data[at] = static_cast<char>(static_cast<uint8_t>(plane[at]) - static_cast<uint8_t>(plane[at - 1]));
                }
            }
        }
    }
    // The code tells a reader whether to undo the prediction after inflating: 2 for plain zip, 3
    // for zip with prediction.
    return be16(predicted ? 3 : 2) + zlibCompress(data);
}

std::string psdDocumentBytes(const PsdDocument& document)
{
    // Colour mode data and resources receive their length here, but layerAndMask must already
    // carry its own, as psdLayerAndMask gives it. Passing bare content there would make a reader
    // take its first four bytes for a length. Image data has no length and runs to the end of the
    // file.
    return document.header + lengthPrefixed(document.colourModeData) + lengthPrefixed(document.resources) +
           (document.layerAndMask.empty() ? be32(0) : document.layerAndMask) + document.imageData;
}

std::string psdRgbDocument(int32_t width, int32_t height, const std::vector<std::string>& planes,
                           const std::string& resources, const std::string& layerAndMask)
{
    PsdDocument document;
    document.header = psdFileHeader(static_cast<uint16_t>(planes.size()), height, width, 8, 3);
    document.resources = resources;
    document.layerAndMask = layerAndMask;
    // One compression code stands for the whole image, with the planes back to back after it. The
    // header takes its channel count from the planes, so a fourth plane makes it a four-channel
    // file.
    document.imageData = be16(0);
    for (const std::string& plane : planes) {
        document.imageData += plane;
    }
    return psdDocumentBytes(document);
}

std::string descKey(const char* key)
{
    // A length of 0 stands for a key of exactly four characters. Longer keys go through descText,
    // which writes their real length.
    return be32(0) + std::string(key, 4);
}

std::string descText(const std::string& text)
{
    return lengthPrefixed(text);
}

std::string descUnicode(const std::u16string& text)
{
    // The count is in UTF-16 units, not bytes, and no terminator is added. Empty text is four zero
    // bytes.
    std::string bytes = be32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        bytes += be16(static_cast<uint16_t>(unit));
    }
    return bytes;
}

std::string descObject(const char* classKey, const std::vector<std::string>& items)
{
    // The item count is taken from the vector, so each element must be one complete item as
    // descItem returns it; two items joined in one string would be counted as one.
    std::string bytes = descUnicode(u"") + descKey(classKey) + be32(static_cast<uint32_t>(items.size()));
    for (const std::string& item : items) {
        bytes += item;
    }
    return bytes;
}

std::string descItem(const std::string& key, const char* type, const std::string& value)
{
    // The key arrives already encoded by descKey or descText, while the type is copied here as
    // four raw characters.
    return key + std::string(type, 4) + value;
}

std::string descUnitDouble(const char* unit, double value)
{
    return std::string(unit, 4) + beF64(value);
}

std::string descEnum(const char* typeKey, const char* valueKey)
{
    return descKey(typeKey) + descKey(valueKey);
}

std::string descColour(double red, double green, double blue)
{
    return descObject("RGBC",
                      {descItem(descKey("Rd  "), "doub", beF64(red)), descItem(descKey("Grn "), "doub", beF64(green)),
                       descItem(descKey("Bl  "), "doub", beF64(blue))});
}

std::string descContour(const std::vector<ContourPoint>& points)
{
    // Put together by hand, so the count of 2 has to match the items below, the name and the point
    // list.
    std::string bytes = descUnicode(u"") + descKey("ShpC") + be32(2);
    bytes += descItem(descKey("Nm  "), "TEXT", descUnicode(u"Custom"));
    bytes += descKey("Crv ") + "VlLs" + be32(static_cast<uint32_t>(points.size()));
    for (const ContourPoint& point : points) {
        std::vector<std::string> items = {descItem(descKey("Hrzn"), "doub", beF64(point.input)),
                                          descItem(descKey("Vrtc"), "doub", beF64(point.output))};
        // Corner points carry a third item, a Cnty of false; for other points it is left out.
        if (point.corner) {
            items.push_back(descItem(descKey("Cnty"), "bool", std::string(1, '\0')));
        }
        // List elements have a type but no key, which is why descItem is not used here.
        bytes += "Objc" + descObject("CrPt", items);
    }
    return bytes;
}

}  // namespace image_test

namespace image_test {
namespace {

std::string colourStructure(uint8_t red, uint8_t green, uint8_t blue)
{
    // Ten bytes: colour space 0, then four 16-bit components, the last unused for RGB. The 8-bit
    // value moves into the high byte, so 255 is stored as 0xFF00.
    return be16(0) + be16(static_cast<uint16_t>(red << 8)) + be16(static_cast<uint16_t>(green << 8)) +
           be16(static_cast<uint16_t>(blue << 8)) + be16(0);
}

std::string objectEffects()
{
    const std::string shadow = descObject(
        "DrSh", {descItem(descKey("enab"), "bool", "\x01"), descItem(descKey("Md  "), "enum", descEnum("BlnM", "Mltp")),
                 descItem(descKey("Clr "), "Objc", descColour(0, 0, 0)),
                 descItem(descKey("Opct"), "UntF", descUnitDouble("#Prc", 75)),
                 descItem(descKey("TrnS"), "Objc", descContour({{0, 0, false}, {128, 200, true}, {255, 255, false}}))});
    const std::string gradient = descObject(
        "Grdn", {descItem(descKey("Nm  "), "TEXT", descUnicode(u"g")), descItem(descKey("Intr"), "doub", beF64(4096)),
                 descItem(descKey("Clrs"), "VlLs", be32(0)), descItem(descKey("Trns"), "VlLs", be32(0))});
    const std::string stroke = descObject("FrFX", {descItem(descKey("Grad"), "Objc", gradient),
                                                   descItem(descKey("Styl"), "enum", descEnum("FStl", "OutF")),
                                                   descItem(descText("phase"), "Objc", descObject("Pnt ", {}))});
    return be32(0) + be32(16) +
           descObject("null",
                      {descItem(descKey("DrSh"), "Objc", shadow), descItem(descKey("FrFX"), "Objc", stroke),
                       descItem(descKey("list"), "VlLs", be32(2) + "long" + be32(1) + "TEXT" + descUnicode(u"x"))});
}

std::string fixedEffects()
{
    // The block sizes are counted by hand and must follow a change to the fields. 7 is 4 + 3; 51
    // is 20 bytes of numbers, a 10-byte colour, 8 for the blend signature and key, 3 single bytes
    // and another 10-byte colour. Literals with zero bytes need an explicit length, or they would
    // end at the first one.
    return be16(0) + be16(2) + "8BIMcmnS" + be32(7) + be32(0) + std::string("\x01\x00\x00", 3) + "8BIMdsdw" + be32(51) +
           be32(2) + be16(5) + be32(0) + be32(120) + be32(5) + be16(0) + colourStructure(0, 0, 0) + "8BIMmul " +
           std::string("\x01\x01\xBF", 3) + colourStructure(0, 0, 0);
}

}  // namespace

std::string psdRichDocument()
{
    const int width = 6, height = 4;
    std::string red, green, blue, alpha, selection;
    for (int i = 0; i < width * height; ++i) {
        red += static_cast<char>(i * 10);
        green += static_cast<char>(255 - i * 7);
        // Squares pass 255 from i = 16 on and keep their low byte, so blue starts again at 0 there
        // and gives the plane a jump.
        blue += static_cast<char>(i * i);
        alpha += static_cast<char>(i % 2 == 0 ? 255 : 128);
        selection += static_cast<char>(i < 12 ? 255 : 0);
    }
    PsdLayerSpec picture;
    picture.bottom = height;
    picture.right = width;
    picture.name = "picture";
    // The channels are stored in different ways on purpose of coverage: zip with prediction, plain
    // zip, PackBits and raw. Channel -1 is the layer's transparency and -2 its mask, whose 2 x 2
    // plane has the size given in maskData and not the layer's.
    picture.channels = {PsdChannel{0, psdZipChannel(red, true, width, 8)},
                        PsdChannel{1, psdZipChannel(green, false, width, 8)},
                        PsdChannel{2, psdPackBitsChannel(blue, width)}, PsdChannel{-1, psdRawChannel(alpha)},
                        PsdChannel{-2, psdPackBitsChannel(std::string(4, '\x7F'), 2)}};
    picture.maskData = lengthPrefixed(be32(0) + be32(0) + be32(2) + be32(2) + std::string("\xFF\x00\x00\x00", 4));
    picture.extra = psdAdditionalInfo("luni", be32(3) + be16('p') + be16('i') + be16('c')) +
                    psdAdditionalInfo("lfx2", objectEffects()) + psdAdditionalInfo("lrFX", fixedEffects());

    PsdLayerSpec adjustments;
    adjustments.name = "adjust";
    std::string levels = be16(2);
    for (int i = 0; i < 29; ++i) {
        levels += be16(0) + be16(255) + be16(0) + be16(255) + be16(100);
    }
    adjustments.extra =
        psdAdditionalInfo("levl", levels) + psdAdditionalInfo("thrs", be16(100) + be16(0)) +
        psdAdditionalInfo("curv", std::string(1, '\0') + be16(1) + be32(1) + be16(2) + be32(0) + be32(0x00FF00FF)) +
        psdAdditionalInfo(
            "GdFl", be32(16) + descObject("null", {descItem(descKey("Scl "), "UntF", descUnitDouble("#Prc", 80))}));
    PsdLayerSpec text;
    text.name = "text";
    std::string typeTool;
    for (int i = 0; i < 6; ++i) {
        typeTool += beF64(i);
    }
    typeTool += be16(1) + be16(1) + be32(0) + std::string("\x04Sans\x00\x00", 7) + be16(0) + be32(1) + be32(3) +
                be16(0) + be32(0) + be32(0) + be32(0) + be32(0) + be32(0) + be32(0) + be16(1) + be32(4) + be16(0) +
                be16(0) + be16(0) + be16(0) + colourStructure(1, 2, 3) + "\x01";
    text.extra = psdAdditionalInfo("tySh", typeTool) + psdAdditionalInfo("lsct", be32(1));

    std::string patternBody = be32(1) + be32(3) + be16(2) + be16(2) + descUnicode(u"p") + std::string(1, '\0') +
                              be32(3) + be32(0) + be32(0) + be32(0) + be32(2) + be32(2) + be32(3);
    for (int channel = 0; channel < 3; ++channel) {
        // A pattern channel keeps its compression in a single byte, so the two-byte code that
        // psdZipChannel puts in front is cut off and written below as 2.
        const std::string data = channel == 1 ? psdZipChannel("abcd", false, 2, 8).substr(2) : std::string("wxyz");
        // 23 counts what follows the length apart from the data: 4 for the depth, 18 zero bytes
        // and 1 for the compression.
        patternBody += be32(1) + be32(static_cast<uint32_t>(23 + data.size())) + be32(8) + std::string(18, '\0') +
                       static_cast<char>(channel == 1 ? 2 : 0) + data;
    }
    std::string patterns = lengthPrefixed(patternBody);
    // This padding lies outside the pattern's own length but is counted by the Patt block around
    // it.
    while (patterns.size() % 4 != 0) {
        patterns += '\0';
    }

    PsdDocument document;
    // Colour, the merged transparency (marked by the negative layer count)
    // and a saved selection.
    document.header = psdFileHeader(5, height, width, 8, 3);
    // The literal is split because the A of Alpha is a hex digit and would otherwise be read as
    // part of the \x05 escape. The 5 is the name's length byte, which makes 6 bytes in all.
    document.resources = psdResource(1006, std::string("\x05"
                                                       "Alpha",
                                                       6)) +
                         psdResource(1037, be32(120)) + psdResource(1045, be32(1) + be16('A'));
    document.layerAndMask = psdLayerAndMask(psdLayerInfo({picture, adjustments, text}, -3) +
                                            lengthPrefixed(colourStructure(0, 0, 0) + be16(50) + std::string(2, '\0')) +
                                            "8BIMPatt" + lengthPrefixed(patterns));
    document.imageData =
        be16(1) + psdPackBitsRows([&] {
            std::vector<std::string> rows;
            for (const std::string* plane : {&red, &green, &blue, &alpha, &selection}) {
                for (int y = 0; y < height; ++y) {
                    rows.push_back(plane->substr(static_cast<size_t>(y * width), static_cast<size_t>(width)));
                }
            }
            return rows;
        }());
    return psdDocumentBytes(document);
}

}  // namespace image_test
