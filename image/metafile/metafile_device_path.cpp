#include "image/metafile/metafile_device_path.h"

namespace {

// While it lives, `dc`'s state is a saved copy; the state saved is restored
// when it goes.
class SavedDeviceContextState {
public:
    explicit SavedDeviceContextState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDeviceContextState()
    {
        if (level_ != 0) {
            RestoreDC(dc_, level_);
        }
    }
    SavedDeviceContextState(const SavedDeviceContextState&) = delete;
    SavedDeviceContextState& operator=(const SavedDeviceContextState&) = delete;

    bool saved() const { return level_ != 0; }

private:
    HDC dc_;
    int level_;
};

// Logical units made device pixels: no world transform, no window-to-viewport
// mapping.
void mapLogicalToDevice(HDC dc)
{
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

}  // namespace

std::optional<Outline> flattenedDevicePath(HDC dc)
{
    const SavedDeviceContextState state(dc);
    if (!state.saved()) {
        return std::nullopt;
    }
    mapLogicalToDevice(dc);
    FlattenPath(dc);
    return closedPathOutline(dc);
}
