#pragma once

#include <string>
#include <vector>

// A metafile played as the decoder plays it, on a picture of its own size.
struct ChargedMetafile {
    std::string name;
    std::string bytes;
    int width;
    int height;
};

// Plays each file record by record onto a screen-compatible bitmap, each
// record weighed first as the playback weighs it (whatever the verdict, it
// plays), and prints per kind of fill (polygons, paths filled or made the
// clip, gradients) the charges, the time the records took (each the fastest
// of `rounds` plays, wall time) and the one divided by the other.
void printFillChargesAgainstCost(const char* title, const std::vector<ChargedMetafile>& files, int rounds);
