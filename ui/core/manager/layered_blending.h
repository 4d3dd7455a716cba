#pragma once

namespace SkinUI {

// Whether the system mixes a layered window's partly transparent pixels with
// what lies beneath it. Windows always does. Wine hands them to the X server,
// which without a compositing manager shows every pixel that is not fully
// transparent as it is: a soft shadow becomes an opaque black band.
bool SystemBlendsPartialAlpha();

// Replaces the answer above (nullptr restores the system's own).
using PartialAlphaProbe = bool (*)();
void SetPartialAlphaProbe(PartialAlphaProbe probe);

}  // namespace SkinUI
