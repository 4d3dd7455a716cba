// The selection plane: width x height bytes, bottom-up rows, nonzero selected.
#include "image/core/pix_image.h"

#include <cstdlib>
#include <cstring>

// Allocates, frees and copies the selection plane together with its box. Creating one drops the
// old plane first, so running out of room leaves no selection at all, and calloc starts the new
// one with nothing selected. A ghost may neither create nor drop a plane.
bool PixImage::CreateSelectionPlane()
{
    if (!DropSelectionPlane()) {
        return false;
    }
    const size_t bytes = PlaneSize();
    if (bytes == 0 || !RoomForAnotherPlane()) {
        return false;
    }
    selection_ = static_cast<BYTE*>(std::calloc(bytes, 1));
    return selection_ != nullptr;
}

bool PixImage::DropSelectionPlane()
{
    if (IsGhost()) {
        return false;
    }
    std::free(selection_);
    selection_ = nullptr;
    SetSelectionBoxEmpty();
    return true;
}

bool PixImage::CopySelectionPlane(const PixImage& source)
{
    if (source.selection_ == nullptr || source.Width() != Width() || source.Height() != Height()) {
        return false;
    }
    // Equal pointers mean one shared plane, so the bytes stay and just the box is copied.
    if (source.selection_ != selection_) {
        if (selection_ == nullptr) {
            if (IsGhost() || !RoomForAnotherPlane()) {
                return false;
            }
            selection_ = static_cast<BYTE*>(std::malloc(PlaneSize()));
            if (selection_ == nullptr) {
                return false;
            }
        }
        std::memcpy(selection_, source.selection_, PlaneSize());
    }
    info_.selectionBox = source.info_.selectionBox;
    return true;
}
