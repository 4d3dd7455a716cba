#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <unordered_map>

#include "image/metafile/metafile_region_weight.h"

// A pattern brush or pen holds its pattern as the metafile gave it; each
// time it is selected, or a restore selects it back, the player converts
// the whole pattern to the picture's format and holds the converted copy
// while it stays selected: a 4096 x 4096 pattern selected 400 times, each
// before a 2 x 2 rectangle, takes some 15 s. Followed record by record from
// the records that make, select and delete objects in the metafile's table.
class PatternSelections {
public:
    // Notes `record` as it is about to play: what selecting a pattern costs
    // the player, and the bytes of the converted patterns then held.
    RegionWeight follow(const ENHMETARECORD& record);

private:
    enum class Kind { Brush, Pen };
    struct Drawer {
        Kind kind;
        double patternPixels;
    };

    void place(uint32_t slot, Drawer drawer);
    void remove(uint32_t slot);
    void select(uint32_t index);
    double largestPattern(Kind kind) const;

    // The brushes and pens in the metafile's table by slot, and the pattern
    // sizes of each kind among them, so that a restore finds the largest
    // without walking the table.
    std::unordered_map<uint32_t, Drawer> drawers_;
    std::multiset<double> patterns_[2];
    double brushPixels_ = 0;
    double penPixels_ = 0;
    double convertedPixels_ = 0;
};
