/*
 * Converts slider values to thumb rectangles and points back to values. The thumb travels over the
 * track's length less its own, and the range is spread evenly over that room. Vertical tracks run
 * upward, with the minimum at the bottom. A point is taken as the thumb's centre, hence the
 * half-thumb shifts. Both directions truncate, so a round trip need not return the same value.
 */
#include "ui/controls/slider/slider_geometry.h"

namespace SkinUI {
namespace {

// a * b / c in 64 bits, truncated toward zero; 0 when c is 0.
long long ScaleBy(long long a, long long b, long long c) { return c == 0 ? 0 : a * b / c; }

}  // namespace

RECT SliderThumbRect(const SliderTrack& track, int value)
{
    const RECT& r = track.area;
    // Widened before subtracting, because the distance between a large negative minimum and a
    // large positive maximum does not fit in an int.
    const long long range = static_cast<long long>(track.maximum) - track.minimum;
    const long long offset = static_cast<long long>(value) - track.minimum;
    RECT thumb = {0, 0, 0, 0};
    if (track.horizontal) {
        const long long room = static_cast<long long>(r.right - r.left) - track.thumb.cx;
        // With a track from 0 to 210, a thumb 10 wide and a range of 0 to 100, the room is 200 and
        // value 25 puts the left edge at 50.
        thumb.left = static_cast<LONG>(r.left + ScaleBy(offset, room, range));
        thumb.top = (r.top + r.bottom - track.thumb.cy) / 2;
    } else {
        const long long room = static_cast<long long>(r.bottom - r.top) - track.thumb.cy;
        thumb.left = (r.left + r.right - track.thumb.cx) / 2;
        // Subtracted from the bottom so that larger values stand higher: the same numbers on a
        // vertical track give a top of 210 - 10 - 50 = 150.
        thumb.top = static_cast<LONG>(r.bottom - track.thumb.cy - ScaleBy(offset, room, range));
    }
    thumb.right = thumb.left + track.thumb.cx;
    thumb.bottom = thumb.top + track.thumb.cy;
    return thumb;
}

int SliderValueAt(const SliderTrack& track, POINT point)
{
    const RECT& r = track.area;
    const long long range = static_cast<long long>(track.maximum) - track.minimum;
    if (track.horizontal) {
        const int half = track.thumb.cx / 2;
        // The maximum's end is tested first, so it wins where the two end zones overlap on a short
        // track.
        if (point.x >= r.right - half) {
            return track.maximum;
        }
        if (point.x <= r.left + half) {
            return track.minimum;
        }
        const long long room = static_cast<long long>(r.right - r.left) - track.thumb.cx;
        if (room <= 0) {
            return track.minimum;
        }
        // Inverse of the thumb placement: in the 210 long track, x = 55 less half a thumb is 50,
        // and 100 * 50 / 200 gives 25.
        return static_cast<int>(track.minimum + ScaleBy(range, point.x - r.left - half, room));
    }
    const int half = track.thumb.cy / 2;
    // On a vertical track the bottom is tested first, so an overlap of the end zones goes to the
    // minimum.
    if (point.y >= r.bottom - half) {
        return track.minimum;
    }
    if (point.y <= r.top + half) {
        return track.maximum;
    }
    const long long room = static_cast<long long>(r.bottom - r.top) - track.thumb.cy;
    if (room <= 0) {
        return track.minimum;
    }
    return static_cast<int>(track.minimum + ScaleBy(range, r.bottom - half - point.y, room));
}

}  // namespace SkinUI
