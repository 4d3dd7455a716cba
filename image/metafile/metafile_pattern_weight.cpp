#include "image/metafile/metafile_pattern_weight.h"

#include <cmath>
#include <cstddef>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record.h"

namespace {

// Every record that makes an object keeps its slot at 8. A pattern brush
// names where its bitmap's header lies at 16, a pen at 12 (0 bytes for a
// pen of no pattern, at 16).
constexpr size_t kObjectSlotAt = 8;
constexpr size_t kBrushBitmapAt = 16;
constexpr size_t kPenBitmapAt = 12;
constexpr size_t kPenBitmapBytesAt = 16;
// BITMAPCOREHEADER: its size, then a 16-bit width and height; any later
// header a 32-bit width and height.
constexpr uint32_t kCoreHeaderBytes = 12;
// Stock objects: the high bit, then the brushes, pens and DC brush and pen.
constexpr uint32_t kStockObject = 0x80000000u;

// The pixels of the bitmap whose header lies at the offset the record keeps
// at `offsetAt`: 0 when the record holds none.
double patternPixels(const MetafileRecordView& view, size_t offsetAt)
{
    const uint32_t at = view.U32(offsetAt);
    if (at == 0 || !view.Has(at, kCoreHeaderBytes)) {
        return 0;
    }
    if (view.U32(at) == kCoreHeaderBytes) {
        return static_cast<double>(view.U16(at + 4)) * view.U16(at + 6);
    }
    const double width = std::fabs(static_cast<double>(static_cast<int32_t>(view.U32(at + 4))));
    const double height = std::fabs(static_cast<double>(static_cast<int32_t>(view.U32(at + 8))));
    return width * height;
}

bool makesObject(DWORD type)
{
    switch (type) {
    case EMR_CREATEPALETTE:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
        return true;
    default:
        return false;
    }
}

}  // namespace

RegionWeight PatternSelections::follow(const ENHMETARECORD& record)
{
    const MetafileRecordView view{reinterpret_cast<const uint8_t*>(&record), record.nSize};
    const uint32_t slot = view.U32(kObjectSlotAt);
    convertedPixels_ = 0;
    switch (record.iType) {
    case EMR_HEADER:
        drawers_.clear();
        for (std::multiset<double>& patterns : patterns_) {
            patterns.clear();
        }
        brushPixels_ = penPixels_ = 0;
        break;
    case EMR_CREATEBRUSHINDIRECT:
        place(slot, Drawer{Kind::Brush, 0});
        break;
    case EMR_CREATEPEN:
        place(slot, Drawer{Kind::Pen, 0});
        break;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
        place(slot, Drawer{Kind::Brush, patternPixels(view, kBrushBitmapAt)});
        break;
    case EMR_EXTCREATEPEN:
        place(slot, Drawer{Kind::Pen, view.U32(kPenBitmapBytesAt) != 0 ? patternPixels(view, kPenBitmapAt) : 0});
        break;
    case EMR_DELETEOBJECT:
        // A selected object stays selected, its pattern held, until another
        // replaces it.
        remove(slot);
        break;
    case EMR_SELECTOBJECT:
        select(slot);
        break;
    case EMR_RESTOREDC:
        // The brush and pen a save held are selected back; which ones is not
        // followed, so the largest pattern of each kind stands for them.
        brushPixels_ = largestPattern(Kind::Brush);
        penPixels_ = largestPattern(Kind::Pen);
        convertedPixels_ = brushPixels_ + penPixels_;
        break;
    default:
        if (makesObject(record.iType)) {
            remove(slot);
        }
        break;
    }
    return RegionWeight{convertedPixels_ * kPatternNanosecondsPerPixel,
                        (brushPixels_ + penPixels_) * kPatternBytesPerPixel};
}

void PatternSelections::place(uint32_t slot, Drawer drawer)
{
    remove(slot);
    drawers_.emplace(slot, drawer);
    patterns_[static_cast<size_t>(drawer.kind)].insert(drawer.patternPixels);
}

void PatternSelections::remove(uint32_t slot)
{
    const auto found = drawers_.find(slot);
    if (found == drawers_.end()) {
        return;
    }
    std::multiset<double>& patterns = patterns_[static_cast<size_t>(found->second.kind)];
    patterns.erase(patterns.find(found->second.patternPixels));
    drawers_.erase(found);
}

void PatternSelections::select(uint32_t index)
{
    if ((index & kStockObject) != 0) {
        const uint32_t stock = index & ~kStockObject;
        if (stock <= NULL_BRUSH || stock == DC_BRUSH) {
            brushPixels_ = 0;
        } else if (stock <= NULL_PEN || stock == DC_PEN) {
            penPixels_ = 0;
        }
        return;
    }
    const auto found = drawers_.find(index);
    if (found == drawers_.end()) {
        return;
    }
    (found->second.kind == Kind::Brush ? brushPixels_ : penPixels_) = found->second.patternPixels;
    convertedPixels_ = found->second.patternPixels;
}

double PatternSelections::largestPattern(Kind kind) const
{
    const std::multiset<double>& patterns = patterns_[static_cast<size_t>(kind)];
    return patterns.empty() ? 0 : *patterns.rbegin();
}
