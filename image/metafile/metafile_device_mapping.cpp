/*
 * Combines a device context's world transform, window and viewport into one affine map, with
 * fallbacks that amount to the identity.
 */
#include "image/metafile/metafile_device_mapping.h"

#include <algorithm>
#include <cmath>

DeviceMapping DeviceMapping::of(HDC dc)
{
    XFORM world{1, 0, 0, 1, 0, 0};
    SIZE window{1, 1};
    SIZE viewport{1, 1};
    POINT windowOrigin{0, 0};
    POINT viewportOrigin{0, 0};
    GetWorldTransform(dc, &world);
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    GetWindowOrgEx(dc, &windowOrigin);
    GetViewportOrgEx(dc, &viewportOrigin);
    // A zero window extent gives a scale of 1 instead of a division by zero.
    const double scaleX = window.cx != 0 ? static_cast<double>(viewport.cx) / window.cx : 1.0;
    const double scaleY = window.cy != 0 ? static_cast<double>(viewport.cy) / window.cy : 1.0;
    // With scale 2, window origin 10 and viewport origin 5, dx is (0 - 10) * 2 + 5 = -15, so x =
    // 20 lands at 25.
    return DeviceMapping{world.eM11 * scaleX,
                         world.eM12 * scaleY,
                         world.eM21 * scaleX,
                         world.eM22 * scaleY,
                         (world.eDx - windowOrigin.x) * scaleX + viewportOrigin.x,
                         (world.eDy - windowOrigin.y) * scaleY + viewportOrigin.y};
}

double DeviceMapping::longestUnitStep() const
{
    return std::max(std::hypot(m11, m12), std::hypot(m21, m22));
}
