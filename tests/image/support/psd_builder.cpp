#include "psd_builder.h"

#include <zlib.h>

#include <cstring>

namespace image_test {

std::string beF64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return be32(static_cast<uint32_t>(bits >> 32)) + be32(static_cast<uint32_t>(bits));
}

std::string lengthPrefixed(const std::string& bytes)
{
    return be32(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string psdFileHeader(uint16_t channels, int32_t height, int32_t width, uint16_t depth, uint16_t mode)
{
    return std::string("8BPS") + be16(1) + std::string(6, '\0') + be16(channels) + be32(static_cast<uint32_t>(height)) +
           be32(static_cast<uint32_t>(width)) + be16(depth) + be16(mode);
}

std::string psdResource(uint16_t id, const std::string& data)
{
    std::string block = std::string("8BIM") + be16(id) + std::string(2, '\0') + lengthPrefixed(data);
    if (data.size() % 2 != 0) {
        block += '\0';
    }
    return block;
}

std::string psdAdditionalInfo(const char* key, const std::string& data)
{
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
        record += be16(static_cast<uint16_t>(channel.id)) + be32(static_cast<uint32_t>(channel.stored.size()));
    }
    record += "8BIM" + layer.blendKey;
    record += static_cast<char>(layer.opacity);
    record += static_cast<char>(layer.clipping);
    record += static_cast<char>(layer.flags);
    record += '\0';
    std::string name(1, static_cast<char>(layer.name.size()));
    name += layer.name;
    while (name.size() % 4 != 0) {
        name += '\0';
    }
    const std::string mask = layer.maskData.empty() ? be32(0) : layer.maskData;
    return record + lengthPrefixed(mask + layer.blendingRanges + name + layer.extra);
}

std::string psdLayerInfo(const std::vector<PsdLayerSpec>& layers, int16_t storedCount)
{
    std::string content =
        be16(static_cast<uint16_t>(storedCount != 0 ? storedCount : static_cast<int16_t>(layers.size())));
    for (const PsdLayerSpec& layer : layers) {
        content += psdLayerRecord(layer);
    }
    for (const PsdLayerSpec& layer : layers) {
        for (const PsdChannel& channel : layer.channels) {
            content += channel.stored;
        }
    }
    if (content.size() % 2 != 0) {
        content += '\0';
    }
    return lengthPrefixed(content);
}

std::string psdLayerAndMask(const std::string& content)
{
    return lengthPrefixed(content);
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
        for (size_t at = 0; at < row.size(); at += 128) {
            const std::string run = row.substr(at, 128);
            packed += static_cast<char>(run.size() - 1);
            packed += run;
        }
        table += be16(static_cast<uint16_t>(packed.size()));
        data += packed;
    }
    return table + data;
}

std::string psdPackBitsChannel(const std::string& plane, size_t rowBytes)
{
    std::vector<std::string> rows;
    for (size_t at = 0; at < plane.size(); at += rowBytes) {
        rows.push_back(plane.substr(at, rowBytes));
    }
    return be16(1) + psdPackBitsRows(rows);
}

std::string zlibCompress(const std::string& bytes)
{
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
        for (size_t start = 0; start < data.size(); start += rowBytes) {
            const size_t end = std::min(data.size(), start + rowBytes);
            for (size_t i = end; i >= start + 2 * sample; i -= sample) {
                const size_t at = i - sample;
                if (sample == 2) {
                    const unsigned current =
                        (static_cast<uint8_t>(plane[at]) << 8) | static_cast<uint8_t>(plane[at + 1]);
                    const unsigned previous =
                        (static_cast<uint8_t>(plane[at - 2]) << 8) | static_cast<uint8_t>(plane[at - 1]);
                    const unsigned delta = (current - previous) & 0xFFFF;
                    data[at] = static_cast<char>(delta >> 8);
                    data[at + 1] = static_cast<char>(delta);
                } else {
                    data[at] = static_cast<char>(static_cast<uint8_t>(plane[at]) - static_cast<uint8_t>(plane[at - 1]));
                }
            }
        }
    }
    return be16(predicted ? 3 : 2) + zlibCompress(data);
}

std::string psdDocumentBytes(const PsdDocument& document)
{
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
    document.imageData = be16(0);
    for (const std::string& plane : planes) {
        document.imageData += plane;
    }
    return psdDocumentBytes(document);
}

std::string descKey(const char* key)
{
    return be32(0) + std::string(key, 4);
}

std::string descText(const std::string& text)
{
    return lengthPrefixed(text);
}

std::string descUnicode(const std::u16string& text)
{
    std::string bytes = be32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        bytes += be16(static_cast<uint16_t>(unit));
    }
    return bytes;
}

std::string descObject(const char* classKey, const std::vector<std::string>& items)
{
    std::string bytes = descUnicode(u"") + descKey(classKey) + be32(static_cast<uint32_t>(items.size()));
    for (const std::string& item : items) {
        bytes += item;
    }
    return bytes;
}

std::string descItem(const std::string& key, const char* type, const std::string& value)
{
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
    std::string bytes = descUnicode(u"") + descKey("ShpC") + be32(2);
    bytes += descItem(descKey("Nm  "), "TEXT", descUnicode(u"Custom"));
    bytes += descKey("Crv ") + "VlLs" + be32(static_cast<uint32_t>(points.size()));
    for (const ContourPoint& point : points) {
        std::vector<std::string> items = {descItem(descKey("Hrzn"), "doub", beF64(point.input)),
                                          descItem(descKey("Vrtc"), "doub", beF64(point.output))};
        if (point.corner) {
            items.push_back(descItem(descKey("Cnty"), "bool", std::string(1, '\0')));
        }
        bytes += "Objc" + descObject("CrPt", items);
    }
    return bytes;
}

}  // namespace image_test
