#pragma once

#include <windows.h>

#include <vector>

// The points a drawing record carries, figure by figure as the player draws
// them: EMR_LINETO's one point; a polyline's, polygon's, Bézier's or
// poly-draw's points as one figure (32-bit or 16-bit points alike), and a
// gradient's vertices, in their order (none for a mode GDI draws nothing
// of: GradientLayout); and each line of a polypolyline, or
// polygon of a polypolygon, as a figure of the points its own count takes,
// in turn after the counts. Only as many as the record holds; none for
// other records. The one reader of these layouts, for the reach guard and
// the charges alike.
std::vector<std::vector<POINT>> recordPointFigures(const ENHMETARECORD& record);
