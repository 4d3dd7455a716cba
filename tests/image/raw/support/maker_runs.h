#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image/raw/context/raw_context.h"
#include "image/raw/loaders/loader_table.h"
#include "support/mutation_runs.h"
#include "support/raw_session.h"
#include "support/stderr_capture.h"
#include "support/temp_path.h"

namespace image_test {

// The geometry a camera rule would give a maker's loader, with an identity
// curve and a picture buffer of the visible size.
inline void prepareMakerContext(raw::raw_context* p, int rawWidth, int rawHeight, int width, int height,
                                unsigned pattern = 0x94949494u)
{
    p->raw_width = static_cast<uint16_t>(rawWidth);
    p->raw_height = static_cast<uint16_t>(rawHeight);
    p->width = p->image_width = static_cast<uint16_t>(width);
    p->height = p->image_height = static_cast<uint16_t>(height);
    p->cfa_pattern = pattern;
    p->color_count = 3;
    for (int i = 0; i < 0x4001; ++i) {
        p->tone_curve[i] = static_cast<uint16_t>(i);
    }
    free(p->pixels);
    p->pixels = static_cast<raw::raw_pixel*>(
        calloc(static_cast<size_t>(width ? width : 1) * (height ? height : 1), sizeof(raw::raw_pixel)));
}

using MakerSetup = std::function<void(raw::raw_context*)>;

// Runs a loader over `bytes` standing at `start` after `setup`; false when
// it ended in the decoder's fatal error, which must then have left a text.
inline bool runMakerLoader(const std::string& bytes, const MakerSetup& setup, raw::raw_routine loader,
                           int32_t start, std::string* fault = nullptr)
{
    RawSession session(bytes);
    raw::raw_context* p = session.context();
    setup(p);
    raw::raw_seek(p, start, 0);
    try {
        loader(p);
    } catch (const raw::raw_fatal_error&) {
        if (fault != nullptr && session.text()[0] == '\0') {
            *fault = "fatal error without a text";
        }
        return false;
    }
    return true;
}

// Seeded mutations of `seeds`, each run through the loader: every run must
// end, with a picture or the decoder's fatal error (a crash or a hang ends
// the test program).
inline MutationTally runMakerMutations(const std::vector<std::string>& seeds, const MakerSetup& setup,
                                       raw::raw_routine loader, int32_t start, int count, uint32_t seed)
{
    MutationTally tally;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const std::string input = mutateInput(seeds[random() % seeds.size()], random);
        std::string fault;
        ++tally.inputs;
        if (runMakerLoader(input, setup, loader, start, &fault)) {
            ++tally.decoded;
        } else {
            ++tally.refused;
        }
        if (!fault.empty()) {
            tally.faults.push_back(fault + " (input " + std::to_string(i) + ")");
        }
    }
    return tally;
}

// A damaged input of a loader family, with the geometry it is read with.
struct BrokenMakerFile {
    const char* name;
    std::string bytes;
    MakerSetup setup;
    raw::raw_routine loader = nullptr;  // null: the family's loader
};

// Each damaged input must end with a picture or the decoder's fatal error.
inline void expectEachEndsCleanly(const std::vector<BrokenMakerFile>& files, raw::raw_routine familyLoader)
{
    StderrCapture quiet;
    for (const BrokenMakerFile& file : files) {
        SCOPED_TRACE(file.name);
        std::string fault;
        runMakerLoader(file.bytes, file.setup, file.loader ? file.loader : familyLoader, 0, &fault);
        EXPECT_EQ(fault, "");
    }
}

// A seeded mutation run of a family, with its tally printed.
inline void expectMutationsEndCleanly(const char* family, const std::vector<std::string>& seeds,
                                      const MakerSetup& setup, raw::raw_routine loader, int count, uint32_t seed)
{
    StderrCapture quiet;
    const MutationTally tally = runMakerMutations(seeds, setup, loader, 0, count, seed);
    quiet.text();
    EXPECT_TRUE(tally.faults.empty()) << tally.faults.front();
    EXPECT_EQ(tally.inputs, count);
    printf("%s mutations: %d inputs, %d decoded, %d ended in the fatal error\n", family, tally.inputs, tally.decoded,
           tally.refused);
}

// What a maker's loader made of one of ExifTool's stripped files, whose
// picture data is gone: identification's geometry, then the loader itself
// (past the frontend's size check, which would refuse the file first).
struct StrippedRun {
    raw::raw_loader_id loader = raw::raw_loader_id::none;
    bool finished = false;  // returned, rather than the fatal error
    bool reported = false;  // damaged or short data was reported
    std::string text;       // the fatal error's text
};

inline StrippedRun runStrippedFixture(const std::string& name)
{
    std::wstring path = VANTOR_RAW_FIXTURES_W;
    path += L"\\";
    path += std::wstring(name.begin(), name.end());
    RawSession session(readWholeFile(path));
    StrippedRun run;
    raw::raw_context* p = session.context();
    StderrCapture capture;
    session.identify();
    run.loader = p->raw_loader;
    const raw::raw_routine loader = raw::loader_routine(p->raw_loader);
    if (!p->raw_count || loader == nullptr) {
        return run;
    }
    p->image_width = p->width;
    p->image_height = p->height;
    p->pixels = static_cast<raw::raw_pixel*>(
        calloc(static_cast<size_t>(p->width ? p->width : 1) * (p->height ? p->height : 1), sizeof(raw::raw_pixel)));
    if (p->maker_data_size) {
        p->maker_data = static_cast<char*>(calloc(p->maker_data_size, 1));
    }
    raw::raw_seek(p, p->raw_data_start, 0);
    try {
        loader(p);
        run.finished = true;
    } catch (const raw::raw_fatal_error&) {
        run.text = session.text();
    }
    run.reported = p->corrupt_reported != 0;
    return run;
}

}  // namespace image_test
