#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the records of a file, or those of one kind in it, were charged and
// took to play, in milliseconds. `part` names the records, empty for all.
struct ChargeAndCost {
    std::string part;
    double chargedMs = 0;
    double costMs = 0;
    // The middle round's, where the rounds are told apart.
    double typicalMs = 0;
    // A cost below it is not told from none: the resolution of its clock.
    double resolutionMs = 0;
    double mostRegionBytes = 0;
};

// Plays the file record by record onto a screen-compatible bitmap of
// `width` x `height`, each record weighed first as the playback weighs it
// (whatever the verdict, it plays), and gives per kind of fill (polygons,
// paths filled or made the clip, gradients, other records) that the file
// holds the charges and the time the records took (each from the end of
// the record before, the player's stepping to it and weighing it counted),
// each the fastest of `rounds` plays, wall time.
std::vector<ChargeAndCost> chargesPerFillKind(HENHMETAFILE metafile, int32_t width, int32_t height, int rounds);
