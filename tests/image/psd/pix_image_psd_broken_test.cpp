// Broken Photoshop documents: cut at every section boundary, lengths that
// lie, counts and sizes out of range, descriptors nested deeply or counting
// forever, run-length rows past the end and unknown keys; then every prefix
// of a document and a seeded mutation run. Each input decodes or fails with a
// text, never crashes, hangs or reads outside its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/core/pix_image.h"
#include "image/stream/pix_mem_file.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/mutation_runs.h"
#include "support/psd_builder.h"
#include "support/temp_path.h"

namespace {

using namespace image_test;

// Damage comes in two kinds. Hand-made cases start from a well-formed document of the builder,
// find its sections by following the length fields, overwrite or cut a few bytes and state the
// exact outcome. Generated cases, prefixes and mutations, only demand that no input is reported as
// a fault. Layer damage often still decodes, because the merged picture stands apart from the
// layers. The text below is compared whole, so a change of the decoder's wording has to be made
// here too.
constexpr char kMainLoopFailed[] = "PixImagePSD: psd_main_loop failed";

// A fresh stream and image for each call, so nothing carries over between cases. The text is
// returned after a success as well; whether the decode failed is told by decoded alone.
std::string decodeError(const std::string& bytes, bool* decoded)
{
    PixMemFile stream;
    fillStream(stream, bytes);
    PixImage image;
    *decoded = image.Decode(&stream, kPsd);
    return image.LastError();
}

// Each byte passes through uint8_t first: where char is signed, 0xFF would otherwise widen to
// 0xFFFFFFFF and spoil the higher bytes. The caller must make sure that at + 3 lies inside the
// string.
uint32_t bigEndianAt(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

// Offsets where each section of a document starts.
struct Sections {
    // The first three point at a section's own 4-byte length field; imageData points at the 2-byte
    // compression code.
    size_t colourMode, resources, layers, imageData;
};

// Only for undamaged documents, as the lengths are followed without a bounds check. The header
// takes 26 bytes, and each section is its 4-byte length plus that many bytes: an empty colour mode
// section puts the resources at 30.
Sections sectionsOf(const std::string& bytes)
{
    Sections s{};
    s.colourMode = 26;
    s.resources = s.colourMode + 4 + bigEndianAt(bytes, s.colourMode);
    s.layers = s.resources + 4 + bigEndianAt(bytes, s.resources);
    s.imageData = s.layers + 4 + bigEndianAt(bytes, s.layers);
    return s;
}

// Works on its own copy, so the original can serve many cases. As many bytes are overwritten as
// are put in, which keeps every later offset valid as long as the new bytes end inside the
// document.
std::string replaced(std::string bytes, size_t at, const std::string& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

TEST(PixImagePsdBroken, DocumentsCutAtEverySectionBoundaryFail)
{
    const std::string rich = psdRichDocument();
    const Sections s = sectionsOf(rich);
    ASSERT_LT(s.imageData, rich.size());
    // The layer section opens with its own length and then that of the layer information, 4 bytes
    // each, hence the 8.
    const size_t layerInfoEnd = s.layers + 8 + bigEndianAt(rich, s.layers + 4);
    // Some cuts fall on a boundary, others inside a length field or a section's data. The last two
    // leave none or one of the two bytes of the compression code; cuts go no further because
    // missing raw samples alone do not make a document fail.
    for (size_t cut : {size_t{0}, size_t{12}, s.colourMode, s.colourMode + 2, s.resources, s.resources + 10, s.layers,
                       s.layers + 4, s.layers + 40, layerInfoEnd, s.imageData, s.imageData + 1}) {
        SCOPED_TRACE(cut);
        bool decoded = true;
        EXPECT_EQ(decodeError(rich.substr(0, cut), &decoded), kMainLoopFailed);
        EXPECT_FALSE(decoded);
    }
}

TEST(PixImagePsdBroken, TableOfBrokenDocuments)
{
    const std::string rich = psdRichDocument();
    const Sections s = sectionsOf(rich);
    // Patched by offset in the table: channel count at 12, height at 14, width at 18. The document
    // ends in 2 bytes of compression code and 3 planes of 4 samples, so the code sits 14 bytes
    // before the end.
    const std::string small = psdRgbDocument(2, 2, {"abcd", "efgh", "ijkl"});
    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        // Each round opens a list whose single item is the next list, 8 bytes a level and 40,000
        // in all.
        deep += "VlLs" + be32(1);
    }
    PsdLayerSpec nested;
    // descItem writes the item's type itself, so the first "VlLs" is dropped here.
    nested.extra = psdAdditionalInfo(
        "lfx2", be32(0) + be32(16) + descObject("null", {descItem(descKey("list"), "VlLs", deep.substr(4))}));
    PsdLayerSpec endless;
    // Written by hand because the count must lie: 2,147,483,647 items are announced and none
    // follows, so a reader going by the count alone would hardly ever finish.
    endless.extra =
        psdAdditionalInfo("lfx2", be32(0) + be32(16) + descUnicode(u"") + descKey("null") + be32(0x7FFFFFFF));
    PsdLayerSpec unknownEffect;
    // An unknown key inside the effects block refuses the whole document, whereas an unknown block
    // of a layer, in the last case of the table, does not.
    unknownEffect.extra = psdAdditionalInfo("lrFX", be16(0) + be16(1) + "8BIMzzzz" + std::string(16, '\0'));
    PsdLayerSpec manyChannels;
    manyChannels.channels.assign(20, PsdChannel{0, psdRawChannel("")});
    // Wraps the layers in a sound 1 x 1 RGB document with raw merged data, so the outcome depends
    // on the layers alone.
    auto withLayers = [](const std::vector<PsdLayerSpec>& layers) {
        PsdDocument document;
        document.header = psdFileHeader(3, 1, 1, 8, 3);
        document.layerAndMask = psdLayerAndMask(psdLayerInfo(layers) + be32(0));
        document.imageData = be16(0) + "rgb";
        return psdDocumentBytes(document);
    };
    PsdDocument rowsPastTheEnd;
    rowsPastTheEnd.header = psdFileHeader(3, 2, 2, 8, 3);
    // Run-length data with six row lengths, two rows for each of three channels, each claiming
    // 32,767 bytes. Only 3 bytes follow: 0x7F announces 128 literal bytes and just two are there.
    rowsPastTheEnd.imageData = be16(1) + be16(0x7FFF) + be16(0x7FFF) + be16(0x7FFF) + be16(0x7FFF) + be16(0x7FFF) +
                               be16(0x7FFF) + std::string("\x7F\x01\x02", 3);

    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    };
    // The huge run-length case claims 9000 rows in 3 channels, so 27,000 row lengths or 54,000
    // bytes are due where 12 bytes remain.
    const Case cases[] = {
        {"resources longer than the document", replaced(rich, s.resources, be32(0x00FFFFFF)), false},
        {"layer section longer than the document", replaced(rich, s.layers, be32(0x7FFFFFF0)), false},
        {"layer block longer than its section", replaced(rich, s.layers + 4, be32(0x00FFFFFF)), false},
        {"colour map longer than the document", replaced(rich, s.colourMode, be32(0x10000)), false},
        {"no channels", replaced(small, 12, be16(0)), false},
        // Raw merged data is read as far as the document goes.
        {"65535 channels", replaced(small, 12, be16(0xFFFF)), true},
        {"negative width", replaced(small, 18, be32(0x80000000)), false},
        {"huge raw picture", replaced(small, 14, be32(30000) + be32(30000)), false},
        {"huge run-length picture",
         replaced(replaced(small, 14, be32(9000) + be32(9000)), sectionsOf(small).imageData, be16(1)), false},
        {"unknown compression", replaced(small, small.size() - 14, be16(4)), false},
        {"layer channel lengths that lie",
         withLayers({[] {
             PsdLayerSpec layer;
             layer.bottom = 1;
             layer.right = 1;
             // A 1 x 1 layer needs one sample, yet the channel carries 1,000 after its compression
             // code. The cut to 200 bytes then drops most of them together with the merged
             // picture.
             layer.channels = {PsdChannel{0, be16(0) + std::string(1000, 'x')}};
             return layer;
         }()})
             .substr(0, 200),
         false},
        {"unknown effect key", withLayers({unknownEffect}), false},
        {"descriptors nested 5000 deep", withLayers({nested}), true},
        {"descriptor counting forever", withLayers({endless}), true},
        {"layer with twenty empty channels", withLayers({manyChannels}), true},
        {"run-length rows past the end", psdDocumentBytes(rowsPastTheEnd), true},
        {"unknown resource and layer keys", withLayers({[] {
             PsdLayerSpec layer;
             layer.extra = psdAdditionalInfo("Zzzz", "unknown") + psdAdditionalInfo("lyid", be32(1));
             return layer;
         }()}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool decoded = false;
        const std::string error = decodeError(c.bytes, &decoded);
        EXPECT_EQ(decoded, c.decodes) << error;
        if (!decoded) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// Height comes before width in the header, so the 300,000 x 91 case writes 91 first.
TEST(PixImagePsdBroken, SizesBeyondTheFormatsLimitAreAHeaderFailure)
{
    const std::string small = psdRgbDocument(2, 2, {"abcd", "efgh", "ijkl"});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A damaged header once claimed 300,000 x 91 pixels of a small file.
    const Case cases[] = {
        {"width 30,001", replaced(small, 18, be32(30001))},
        {"height 30,001", replaced(small, 14, be32(30001))},
        {"300,000 x 91", replaced(small, 14, be32(91) + be32(300000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With -1 only the header is read, so the limit has to be enforced there too, before any
        // pixel is looked at.
        for (int32_t escapeCode : {0, -1}) {
            SCOPED_TRACE(escapeCode);
            PixMemFile stream;
            fillStream(stream, c.bytes);
            PixImage image;
            image.Info().escapeCode = escapeCode;
            EXPECT_FALSE(image.Decode(&stream, kPsd));
            EXPECT_STREQ(image.LastError(), kMainLoopFailed);
            EXPECT_FALSE(image.HasDib());
        }
    }
}

TEST(PixImagePsdBroken, EveryPrefixOfADocumentDecodesOrFailsWithAText)
{
    const MutationTally tally = runTruncations(psdRichDocument(), kPsd, 1);
    for (const std::string& fault : tally.faults) {
        ADD_FAILURE() << fault;
    }
    // If no prefix were refused, the run would not have reached the failing paths at all.
    EXPECT_GT(tally.refused, 0);
    std::printf("prefixes: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
}

TEST(PixImagePsdBroken, SeededMutationsDecodeOrFailWithAText)
{
    const std::wstring fixtures = std::wstring(VANTOR_PSD_FIXTURES_W) + L"\\";
    // The seeds differ in colour mode, alpha and layers, so that mutations reach different
    // branches of the decoder.
    const std::vector<std::string> seeds = {
        psdRichDocument(), readWholeFile(fixtures + L"rgb8-odd-rle.psd"), readWholeFile(fixtures + L"grey8-rle.psd"),
        readWholeFile(fixtures + L"indexed8.psd"), readWholeFile(fixtures + L"rgba8-rle.psd")};
    for (const std::string& seedFile : seeds) {
        // A fixture that could not be read would otherwise enter the run as an empty seed.
        ASSERT_FALSE(seedFile.empty());
    }
    const MutationTally tally = runMutations(seeds, kPsd, 3000, 20261213);
    for (const std::string& fault : tally.faults) {
        ADD_FAILURE() << fault;
    }
    // Both outcomes must occur: with refusals alone the damage might never get past the header,
    // and with successes alone it would have broken nothing.
    EXPECT_GT(tally.decoded, 0);
    EXPECT_GT(tally.refused, 0);
    std::printf("mutations: %d inputs, %d decoded, %d refused\n", tally.inputs, tally.decoded, tally.refused);
}

}  // namespace
