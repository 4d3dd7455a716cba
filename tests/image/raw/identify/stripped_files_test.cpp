/*
 * Runs identification and decoding over the raw fixtures named in files.txt and compares the
 * results with the tags ExifTool gives for them. A fixture's tags come from a companion file with
 * .tags appended to its name. Small helpers pick tag values by name and turn them into numbers;
 * the Canon and Panasonic checks built on them return early when the tags they need are absent, so
 * they can be called for any fixture. The second test decodes the same fixtures and accepts either
 * a picture or one of three exact error messages.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "image/core/pix_image.h"
#include "image/raw/loaders/raw_store.h"
#include "image/stream/pix_mem_file.h"
#include "raw/support/exiftool_tags.h"
#include "support/mem_stream.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace {

std::wstring fixturePath(const std::string& name)
{
    std::wstring path = VANTOR_RAW_FIXTURES_W;
    path += L"\\";
    // Each char is widened on its own, which is right only for ASCII names.
    path += std::wstring(name.begin(), name.end());
    return path;
}

using Tags = image_test::ExiftoolTags;

Tags readTags(const std::string& name)
{
    return image_test::readExiftoolTags(fixturePath(name + ".tags"));
}

// Values of every tag whose name (after the group) is `tag` or ends with it.
std::vector<std::string> valuesOf(const Tags& tags, const std::string& tag, bool suffix = false)
{
    std::vector<std::string> values;
    for (const auto& [key, value] : tags) {
        // For a key without a colon, find gives npos and adding 1 wraps round to 0, so the whole
        // key is taken as the name.
        const std::string name = key.substr(key.find(':') + 1);
        // With `suffix`, "Width" also matches "ImageWidth". The length test comes first, so the
        // offset name.size() - tag.size() cannot wrap below zero.
        if (name == tag || (suffix && name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0)) {
            values.push_back(value);
        }
    }
    return values;
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    // Comparing zero characters succeeds at any position, so without this an empty maker or model
    // would match every tag value.
    if (part.empty()) {
        return false;
    }
    // Written as a sum because text.size() - part.size() would wrap to a huge number when `part`
    // is the longer one.
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (strncasecmp(text.c_str() + i, part.c_str(), part.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool anyContains(const std::vector<std::string>& values, const std::string& part)
{
    for (const std::string& v : values) {
        if (containsIgnoringCase(v, part)) {
            return true;
        }
    }
    return false;
}

bool anyEquals(const std::vector<std::string>& values, unsigned number)
{
    for (const std::string& v : values) {
        // The whole value has to be the number: 4000 matches "4000" but not "4000 3000", which
        // sizeMatches parses separately as a pair.
        if (v == std::to_string(number)) {
            return true;
        }
    }
    return false;
}

// Declared ahead of its definition because sizeMatches below already calls it.
std::vector<unsigned> numbers(const std::string& text);

// The pair is ExifTool's *Width and *Height, or one of its "*Size" pairs.
bool sizeMatches(const Tags& tags, unsigned width, unsigned height)
{
    // Width and height are looked up independently, so the two matches may come from different
    // tags.
    if (anyEquals(valuesOf(tags, "Width", true), width) && anyEquals(valuesOf(tags, "Height", true), height)) {
        return true;
    }
    for (const std::string& size : valuesOf(tags, "Size", true)) {
        const std::vector<unsigned> v = numbers(size);
        if (v.size() == 2 && v[0] == width && v[1] == height) {
            return true;
        }
    }
    return false;
}

std::vector<unsigned> numbers(const std::string& text)
{
    std::vector<unsigned> out;
    std::istringstream in(text);
    unsigned v = 0;
    // Reading stops at the first thing that is not a number: "4056 3040" gives two values, while
    // "4056x3040" gives only 4056 and so never counts as a size pair.
    while (in >> v) {
        out.push_back(v);
    }
    return out;
}

bool hasAnySize(const Tags& tags)
{
    for (const std::string& size : valuesOf(tags, "Size", true)) {
        if (numbers(size).size() == 2) {
            return true;
        }
    }
    return !valuesOf(tags, "Width", true).empty();
}

// The first number of each value of `tag`, or nothing.
std::vector<unsigned> firstNumbers(const Tags& tags, const std::string& tag, size_t index = 0)
{
    std::vector<unsigned> out;
    for (const std::string& value : valuesOf(tags, tag)) {
        const std::vector<unsigned> v = numbers(value);
        // Values with too few numbers are skipped, so the result can be shorter than the list of
        // tag values.
        if (v.size() > index) {
            out.push_back(v[index]);
        }
    }
    return out;
}

bool contains(const std::vector<unsigned>& values, unsigned value)
{
    for (unsigned v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// A diagonal sensor's rows hold both halves of the frame side by side: the
// stored row is the full row ExifTool names, and only the rows of the
// recorded image are kept.
void expectFujiFrame(const Tags& tags, const raw::raw_context* p)
{
    EXPECT_TRUE(contains(firstNumbers(tags, "RawImageFullSize"), p->raw_width)) << p->raw_width;
    // Index 1 takes the second number of the pair, the height.
    EXPECT_TRUE(contains(firstNumbers(tags, "RawImageSize", 1), p->raw_height)) << p->raw_height;
    // The visible frame is tested only for its shape, one column wider than it is high; no tag is
    // compared with it.
    EXPECT_EQ(p->width, p->height + 1);
}

// The visible frame the rules give a Canon camera covers the image area the
// camera records as its sensor borders, inside its stored frame.
void expectCanonSensorArea(const Tags& tags, const raw::raw_context* p)
{
    const std::vector<unsigned> left = firstNumbers(tags, "SensorLeftBorder");
    const std::vector<unsigned> top = firstNumbers(tags, "SensorTopBorder");
    const std::vector<unsigned> right = firstNumbers(tags, "SensorRightBorder");
    const std::vector<unsigned> bottom = firstNumbers(tags, "SensorBottomBorder");
    // The borders are indexed with [0] below, so all four must be present. DNG files are left out
    // here; their ActiveArea is checked in the main test.
    if (!p->raw_count || p->dng_version || left.empty() || top.empty() || right.empty() || bottom.empty()) {
        return;
    }
    EXPECT_TRUE(contains(firstNumbers(tags, "SensorWidth"), p->raw_width)) << p->raw_width;
    EXPECT_TRUE(contains(firstNumbers(tags, "SensorHeight"), p->raw_height)) << p->raw_height;
    EXPECT_LE(p->left_margin, left[0]);
    EXPECT_LE(p->top_margin, top[0]);
    // The right and bottom borders name the last column and row inside the image, hence the 1: a
    // right border of 3999 needs the visible frame to reach column 4000, counted as an exclusive
    // end.
    EXPECT_GE(p->left_margin + p->width, right[0] + 1);
    EXPECT_GE(p->top_margin + p->height, bottom[0] + 1);
    EXPECT_LE(p->left_margin + p->width, p->raw_width);
    EXPECT_LE(p->top_margin + p->height, p->raw_height);
}

// A Panasonic layout keeps at least the image the camera itself makes.
void expectPanasonicSensorArea(const Tags& tags, const raw::raw_context* p)
{
    const std::vector<unsigned> imageWidth = firstNumbers(tags, "PanasonicImageWidth");
    const std::vector<unsigned> imageHeight = firstNumbers(tags, "PanasonicImageHeight");
    if (!p->raw_count || imageWidth.empty() || imageHeight.empty()) {
        return;
    }
    EXPECT_TRUE(contains(firstNumbers(tags, "SensorWidth"), p->raw_width)) << p->raw_width;
    // These are lower limits only: the layout may keep more columns and rows than the camera's own
    // image has.
    EXPECT_GE(p->width, imageWidth[0]);
    EXPECT_GE(p->height, imageHeight[0]);
    EXPECT_LE(p->left_margin + p->width, p->raw_width);
}

std::vector<std::string> fixtureFiles()
{
    std::vector<std::string> files;
    std::istringstream lines(image_test::readWholeFile(fixturePath("files.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty()) {
            files.push_back(line);
        }
    }
    return files;
}

TEST(RawStrippedFiles, IdentificationAgreesWithExiftool)
{
    const std::vector<std::string> files = fixtureFiles();
    // With an empty list the loop would check nothing, so a missing or empty files.txt has to stop
    // the test here.
    ASSERT_FALSE(files.empty());
    image_test::StderrCapture quiet;
    int recognised = 0;
    std::string table;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string bytes = image_test::readWholeFile(fixturePath(name));
        ASSERT_FALSE(bytes.empty());
        const Tags tags = readTags(name);
        image_test::RawSession session(bytes);
        session.identify();
        raw::raw_context* p = session.context();
        char line[256];
        // snprintf cuts a row that would exceed 255 characters, its newline included. That affects
        // only the printed table, not the checks.
        snprintf(line, sizeof line, "%-16s make '%s' model '%s' raw %ux%u visible %ux%u at %u,%u black %u white %u raw %u\n",
                 name.c_str(), p->make, p->model, p->raw_width, p->raw_height, p->width, p->height, p->left_margin,
                 p->top_margin, p->black_level, p->white_level, p->raw_count);
        table += line;
        // A file with no maker counts as not recognised and is passed over; the minimum at the end
        // keeps this from hiding a general failure.
        if (!p->make[0]) {
            continue;
        }
        ++recognised;
        // A camera known by a fixed header gets the name it was sold under,
        // which the maker field need not hold: its model must match then.
        const bool modelMatches = anyContains(valuesOf(tags, "Model"), p->model);
        EXPECT_TRUE(anyContains(valuesOf(tags, "Make"), p->make) || modelMatches) << p->make;
        EXPECT_TRUE(modelMatches) << p->model;
        // ExifTool names a layered sensor's cropped size, the decoder the
        // stored section's; those files never get a loader. A camera known
        // by its header alone has no size for ExifTool to name.
        if (p->raw_width && !p->foveon_sensor && !p->fuji_width && hasAnySize(tags)) {
            EXPECT_TRUE(sizeMatches(tags, p->raw_width, p->raw_height)) << p->raw_width << "x" << p->raw_height;
        }
        if (p->fuji_width) {
            expectFujiFrame(tags, p);
        }
        expectCanonSensorArea(tags, p);
        expectPanasonicSensorArea(tags, p);
        // The four numbers are top, left, bottom and right, with the last two exclusive: "2 4 30
        // 40" means margins 2 and 4, 28 rows and 36 columns. Files without the tag skip the loop.
        for (const std::string& area : valuesOf(tags, "ActiveArea")) {
            const std::vector<unsigned> v = numbers(area);
            // Guards the indexing below. Being an ASSERT, it ends the whole test, so the remaining
            // fixtures are not checked and the table is not printed.
            ASSERT_EQ(v.size(), 4u);
            EXPECT_EQ(p->top_margin, v[0]);
            EXPECT_EQ(p->left_margin, v[1]);
            EXPECT_EQ(p->height, v[2] - v[0]);
            EXPECT_EQ(p->width, v[3] - v[1]);
        }
        for (const std::string& pattern : valuesOf(tags, "CFAPattern2")) {
            const std::vector<unsigned> v = numbers(pattern);
            ASSERT_EQ(v.size(), 4u);
            for (int i = 0; i < 4; ++i) {
                // i runs over the 2 x 2 cells row by row: i = 2 is row 1, column 0.
                const unsigned colour = raw::cfa_colour_at(p, i >> 1, i & 1);
                // The decoder numbers the second green 3, while the tag calls both greens 1, so 3
                // is folded back before comparing.
                EXPECT_EQ(colour == 3 ? 1u : colour, v[i]) << "cell " << i;
            }
        }
        for (const std::string& white : valuesOf(tags, "WhiteLevel")) {
            // Only the first number is compared when the tag lists several. A value that does not
            // start with a number makes at() throw, which fails the test.
            EXPECT_EQ(p->white_level, numbers(white).at(0));
        }
    }
    printf("%s", table.c_str());
    EXPECT_GE(recognised, 6);
}

TEST(RawStrippedFiles, MissingPictureDataEndsInACleanError)
{
    // The messages are matched as whole strings, so rewording one in the decoder means changing it
    // here too.
    const std::set<std::string> clean = {"PixImageRAW: not a raw image", "PixImageRAW: missing raw decoder",
                                         "PixImageRAW: raw data larger than the file"};
    image_test::StderrCapture quiet;
    for (const std::string& name : fixtureFiles()) {
        SCOPED_TRACE(name);
        PixImage image;
        PixMemFile stream;
        image_test::fillStream(stream, image_test::readWholeFile(fixturePath(name)));
        const bool decoded = image.Decode(&stream, 19);
        // Both outcomes can pass: a refusal must carry one of the listed messages, and a success
        // must give a picture with a positive width.
        if (!decoded) {
            EXPECT_EQ(clean.count(image.LastError()), 1u) << image.LastError();
        } else {
            EXPECT_GT(image.Width(), 0);
        }
        printf("%-16s %s\n", name.c_str(), decoded ? "decoded" : image.LastError());
    }
}

}  // namespace
