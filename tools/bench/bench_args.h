/*
 * Turns a benchmark's arguments into rounds and counts, with the caller's defaults for whichever
 * is absent.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

// The command line most benchmarks take: [rounds N...], each at least 1.
struct BenchRoundsAndCounts {
    int rounds;
    std::vector<int> counts;
};

inline BenchRoundsAndCounts benchParseRoundsAndCounts(int argc, char** argv, int defaultRounds,
                                                      std::vector<int> defaultCounts)
{
    BenchRoundsAndCounts args{defaultRounds, {}};
    if (argc > 1) {
        // atoi gives 0 for "abc", so that runs 1 round, not the default.
        args.rounds = std::max(1, std::atoi(argv[1]));
    }
    for (int i = 2; i < argc; ++i) {
        args.counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    // The defaults skip the clamp to 1.
    if (args.counts.empty()) {
        args.counts = std::move(defaultCounts);
    }
    return args;
}
