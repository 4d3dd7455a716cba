#pragma once

#include <cstdint>
#include <vector>

struct JasComponent;

// A component's samples row by row on the grid of a finer component (the
// picture's), each picture pixel taking the sample whose cell on the
// reference grid holds it; a component of the picture's own size is read in
// place.
class JasComponentOnGrid {
public:
    JasComponentOnGrid(const JasComponent& component, const JasComponent& grid);

    // The grid's width of samples for picture row y, counted from the top;
    // valid until the next call.
    const int32_t* Row(int32_t y);

private:
    const JasComponent& component_;
    const JasComponent& grid_;
    // The component's column for each picture column; empty when read in place.
    std::vector<int32_t> columns_;
    std::vector<int32_t> row_;
};
