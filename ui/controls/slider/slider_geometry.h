#pragma once

#include <windows.h>

namespace SkinUI {

// The thumb and track arithmetic of the sliders, in integers truncated toward
// zero. `area` is the control's position; the range is minimum..maximum.
struct SliderTrack {
    RECT area;
    bool horizontal;
    SIZE thumb;
    int minimum;
    int maximum;
};

// Where the thumb stands for `value`: along the track in proportion, centred
// across it. An empty range or a track no longer than the thumb puts the
// thumb at the minimum's end.
RECT SliderThumbRect(const SliderTrack& track, int value);

// The value a press or drag at `point` chooses: the ends within half a thumb
// of the track's ends, in proportion between them. An empty range or a track
// no longer than the thumb answers the minimum or maximum by the nearer end.
int SliderValueAt(const SliderTrack& track, POINT point);

}  // namespace SkinUI
