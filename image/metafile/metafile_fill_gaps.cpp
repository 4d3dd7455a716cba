/*
 * Turns each figure's edges into row spans, sorts them by top and sums the uncovered rows in one
 * downward sweep.
 */
#include "image/metafile/metafile_fill_gaps.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

double rowsBetweenFigures(const Outline& outline)
{
    // Each edge spans its rows from its upper end to one past its lower one.
    std::vector<std::pair<double, double>> spans;
    for (const OutlineFigure& figure : outline.figures) {
        const size_t count = figure.points.size();
        for (size_t i = 0; i < count; ++i) {
            const double fromY = figure.points[i].y;
            const double toY = figure.points[(i + 1) % count].y;
            spans.emplace_back(std::min(fromY, toY), std::max(fromY, toY) + 1);
        }
    }
    if (spans.empty()) {
        return 0;
    }
    std::sort(spans.begin(), spans.end());
    double gaps = 0;
    double coveredTo = spans.front().second;
    for (const auto& [top, bottom] : spans) {
        // Edges over rows 0 to 10 and 21 to 30 give spans 0–11 and 21–31, adding 10.
        if (top > coveredTo) {
            gaps += top - coveredTo;
        }
        // A long edge may end below later-starting ones, so coverage must never move back up.
        coveredTo = std::max(coveredTo, bottom);
    }
    return gaps;
}
