/*
 * Runs the raw pipeline through a RawSession and inspects the context afterwards to see which
 * choices its stages made. Options go into the context before load, identify or process is called,
 * and the results are read from that same context. The cases cover the fatal-error path, white
 * balance, interpolation and the colour matrix.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/raw/context/raw_context.h"
#include "support/raw_file_writer.h"
#include "support/raw_session.h"

namespace {

using image_test::RawSession;

TEST(RawRunOrder, OutOfMemoryNamesTheRoutineAndEndsTheDecode)
{
    RawSession session("");
    try {
        // The call is expected to leave by throwing, so reaching the next statement is itself a
        // failure.
        raw::report_out_of_memory(session.context(), "convert_to_rgb()");
        FAIL() << "report_out_of_memory returned";
    } catch (const raw::raw_fatal_error& error) {
        EXPECT_EQ(error.code, 1);
    }
    EXPECT_STREQ(session.text(), "PixImageRAW: Out of memory in convert_to_rgb()\n");
}

TEST(RawRunOrder, CameraWithoutItsOwnMatrixUsesTheCameraWhiteBalance)
{
    image_test::DngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.samples.assign(40 * 30, 1000);
    RawSession session(image_test::writeDng(spec));
    ASSERT_TRUE(session.load()) << session.text();
    EXPECT_EQ(session.context()->camera_white_balance, 1);
    EXPECT_EQ(session.context()->keep_raw_color, 1u);
}

TEST(RawRunOrder, QualityOptionChoosesTheInterpolation)
{
    image_test::DngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.samples.assign(40 * 30, 1000);
    const std::string file = image_test::writeDng(spec);
    for (int quality : {0, 1, 3}) {
        // A new session for each quality keeps one run's context from influencing the next.
        RawSession session(file);
        session.context()->forced_quality = quality;
        ASSERT_TRUE(session.process()) << session.text();
        EXPECT_EQ(session.context()->demosaic_method, quality);
        EXPECT_EQ(session.context()->color_count, 3);
    }
}

TEST(RawRunOrder, DngColourMatrixReplacesRawColour)
{
    image_test::DngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.samples.assign(40 * 30, 1000);
    // XYZ to linear sRGB: the camera sees sRGB.
    spec.colorMatrix = {3.2405, -1.5372, -0.4985, -0.9693, 1.8760, 0.0416, 0.0556, -0.2040, 1.0572};
    RawSession session(image_test::writeDng(spec));
    session.identify();
    raw::raw_context* p = session.context();
    EXPECT_EQ(p->keep_raw_color, 0u);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The camera matrix equals XYZ to sRGB, so camera to RGB should be the identity; the
            // tolerance absorbs the four-decimal rounding of the coefficients.
            EXPECT_NEAR(p->camera_to_rgb[i][j], i == j ? 1.0 : 0.0, 2e-3);
        }
    }
}

}  // namespace
