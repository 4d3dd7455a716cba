#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

// Where a metafile's RESTOREDC records lead among the saves its SAVEDC
// records made, for the trackers that follow what each save keeps (the path
// bracket, the clip): a negative level counts back from the latest save, a
// positive one up from the first the device context holds, which counts the
// saves it held before the metafile's first record.
class SaveLevels {
public:
    // Notes the header record as it is about to play on `dc`: none of the
    // metafile's saves are held yet.
    void start(HDC dc);

    // How many of the `known` latest saves a RESTOREDC of `level` takes
    // back: from 1 to `known`; or nothing when it cannot be placed among
    // them (level 0, a level past them, an absolute one once the saves
    // beneath are unknown), after which absolute levels are no longer
    // placed: GDI failed it, or took back saves no tracker has a record of.
    std::optional<int64_t> takenBack(int32_t level, int64_t known);

private:
    // How many states the device context holds saved beneath the
    // metafile's saves; unknown once a restore could not be placed.
    std::optional<int64_t> savedBeneath_ = 0;
};

// What each save the metafile made still holds of some part of the state
// (the clip's rectangles, the path's points), in units of `unitBytes`
// bytes, the latest last. A restore that cannot be placed among the saves
// known keeps every copy: never less than GDI holds.
class SavedCopies {
public:
    explicit SavedCopies(double unitBytes) : unitBytes_(unitBytes) {}

    // Notes the header record as it is about to play on `dc`.
    void start(HDC dc);
    void save(double units);
    // Takes back the saves a RESTOREDC of `level` leads back over: the
    // units of the save it restores, or nothing when it cannot be placed.
    std::optional<double> restore(int32_t level);

    bool empty() const { return copies_.empty(); }
    // The most units any save still held keeps, answered without walking
    // them: a file of many saves may restore as often.
    double largest() const { return copies_.empty() ? 0 : copies_.back().largestSoFar; }
    double heldBytes() const { return heldUnits_ * unitBytes_; }

private:
    struct Copy {
        double units;
        // The most units of this save and those beneath it.
        double largestSoFar;
    };
    double unitBytes_;
    std::vector<Copy> copies_;
    double heldUnits_ = 0;
    SaveLevels levels_;
};

// EMR_RESTOREDC's level, read after its type and size; 0 for a record too
// short to hold it, which nothing follows.
int32_t restoreLevel(const ENHMETARECORD& record);
