// Photoshop documents that GIMP 2.10 exported (tests/image/psd/produced/,
// with produce.sh): a transparent picture, a grey one with alpha, two layers,
// a layer group, a layer at 50 % opacity and a multiply layer. GIMP states an
// odd layer-information length without the pad byte the format asks for and
// ends the layer section right there; the set holds such documents and ones
// whose length came out even.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/core/pix_image.h"
#include "image/psd/psd_layers.h"
#include "image/stream/pix_mem_file.h"
#include "support/fixture_files.h"
#include "support/format_ids.h"
#include "support/mem_stream.h"
#include "support/picture_compare.h"
#include "support/psd_reader_run.h"

namespace {

using namespace image_test;

struct MergedCase {
    const wchar_t* file;
    // GIMP stores a transparent picture's layer count negated: the merged
    // data then has a transparency plane, which becomes the image's alpha.
    bool transparent;
    // Where the white matte is taken out of RGB colours, ImageMagick's
    // floating-point steps truncate where ours round; where it stays in grey
    // ones, GIMP's rounding of it differs from ours.
    int tolerance;
    // ImageMagick misreads the alpha of GIMP's grey merged picture: such a
    // document is compared with GIMP's PNG export of the same picture, whose
    // colours are put over white as the document keeps them.
    const wchar_t* source;
};

const MergedCase kMergedCases[] = {
    {L"gimp-alpha-odd.psd", true, 1, nullptr},
    {L"gimp-alpha-even.psd", true, 1, nullptr},
    {L"gimp-grey-alpha.psd", true, 1, L"gimp-grey-alpha.png"},
    {L"gimp-opaque.psd", false, 0, nullptr},
    {L"gimp-two-layers-odd.psd", false, 0, nullptr},
    {L"gimp-two-layers-even.psd", false, 0, nullptr},
    {L"gimp-group.psd", false, 0, nullptr},
    {L"gimp-half-opacity.psd", false, 0, nullptr},
    {L"gimp-multiply.psd", false, 0, nullptr},
};

ReferencePicture overWhite(ReferencePicture picture)
{
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const int alpha = picture.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            picture.rgba[i + c] = static_cast<uint8_t>((picture.rgba[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return picture;
}

TEST(PixImagePsdGimp, MergedPictureMatchesImageMagickOrGimpsPng)
{
    ComparisonTally tally;
    for (const MergedCase& c : kMergedCases) {
        SCOPED_TRACE(baseName(c.file));
        const std::string bytes = readProduced(L"psd", c.file);
        ASSERT_FALSE(bytes.empty());
        PixMemFile stream;
        fillStream(stream, bytes);
        PixImage image;
        ++tally.files;
        // Every row reports, so a refused document does not hide the others.
        if (!image.Decode(&stream, kPsd)) {
            ADD_FAILURE() << "refused: " << image.LastError();
            ++tally.refused;
            continue;
        }
        EXPECT_EQ(image.TypeId(), kPsd);
        EXPECT_EQ(image.AlphaPlane() != nullptr, c.transparent);

        const ReferencePicture reference = c.source != nullptr ? overWhite(producedReference(L"psd", c.source))
                                                               : producedReference(L"psd", c.file);
        ASSERT_TRUE(reference.error.empty()) << reference.error;
        const PictureDifference difference = comparePictures(pictureOf(image), reference, c.tolerance, true);
        ASSERT_TRUE(difference.sameSize);
        EXPECT_EQ(difference.differingPixels, 0u) << "largest " << difference.largestChannelDifference;
        if (difference.largestChannelDifference == 0) {
            ++tally.identical;
        } else {
            ++tally.byDesign;
        }
    }
    std::printf("%s\n", tally.Line("GIMP's PSD documents").c_str());
}

struct LayerCase {
    const wchar_t* file;
    int layerCount;
    // The layer looked at, counted from the bottom as the document stores
    // them, and what GIMP was told to make of it.
    int index;
    const char* name;
    int32_t kind;
    int32_t blendMode;
    uint8_t opacity;
    // The index of the group that holds the layer, -1 for none.
    int group;
};

const LayerCase kLayerCases[] = {
    {L"gimp-alpha-odd.psd", 1, 0, "Paint", psd_layer_normal, psd_blend_normal, 255, -1},
    {L"gimp-grey-alpha.psd", 1, 0, "Grey", psd_layer_normal, psd_blend_normal, 255, -1},
    {L"gimp-two-layers-odd.psd", 2, 1, "Top", psd_layer_normal, psd_blend_normal, 255, -1},
    {L"gimp-two-layers-even.psd", 2, 0, "Background", psd_layer_normal, psd_blend_normal, 255, -1},
    // GIMP writes a group as a closing record below its layers and an
    // opening one above them, both with the group's opacity (80 %).
    {L"gimp-group.psd", 4, 0, "Background", psd_layer_normal, psd_blend_normal, 255, -1},
    {L"gimp-group.psd", 4, 1, "</Layer group>", psd_layer_group_end, psd_blend_normal, 204, -1},
    {L"gimp-group.psd", 4, 2, "Inner", psd_layer_normal, psd_blend_normal, 255, 3},
    {L"gimp-group.psd", 4, 3, "Layer Group", psd_layer_group, psd_blend_normal, 204, -1},
    {L"gimp-half-opacity.psd", 2, 1, "Half", psd_layer_normal, psd_blend_normal, 128, -1},
    {L"gimp-multiply.psd", 2, 1, "Multiply", psd_layer_normal, psd_blend_multiply, 255, -1},
};

TEST(PixImagePsdGimp, LayersReadAsGimpMadeThem)
{
    for (const LayerCase& c : kLayerCases) {
        SCOPED_TRACE(baseName(c.file) + " layer " + std::to_string(c.index));
        PsdReaderRun run(readProduced(L"psd", c.file));
        EXPECT_EQ(run.Run(), psd_status_done);
        if (run->layer_count != c.layerCount) {
            ADD_FAILURE() << run->layer_count << " layers";
            continue;
        }
        const psd_layer& layer = run->layers[c.index];
        EXPECT_STREQ(layer.name, c.name);
        EXPECT_EQ(layer.kind, c.kind);
        EXPECT_EQ(layer.blend_mode, c.blendMode);
        EXPECT_EQ(layer.opacity, c.opacity);
        EXPECT_EQ(layer.group, c.group < 0 ? nullptr : &run->layers[c.group]);
    }
}

}  // namespace
