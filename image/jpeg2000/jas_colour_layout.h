#pragma once

#include <array>
#include <optional>

struct JasComponent;
struct JasRaster;

// The components that make a colour picture: red, green and blue (or luma
// and two chroma differences) and an optional opacity. The picture takes the
// grid of the first colour component, the finest of them all.
struct JasColourLayout {
    std::array<const JasComponent*, 3> colour{};
    const JasComponent* alpha = nullptr;
    // The colour components have one size, so each pixel's samples lie at
    // one index of their planes.
    bool even = false;
};

// Three components, or four of which one is opacity, whose colour
// components share a precision and whose first colour component is at
// least as fine as every other; none for any other layout, which is shown
// one component at a time.
std::optional<JasColourLayout> jasColourLayout(const JasRaster& raster);

// A grey component and the opacity over it, the picture on the grey's grid.
struct JasGreyLayout {
    const JasComponent* grey = nullptr;
    const JasComponent* alpha = nullptr;
};

// Two components of which exactly one is opacity (named so by a JP2 file's
// channel definitions; in a file that names none, the second), the grey at
// least as fine as the opacity; none for any other layout.
std::optional<JasGreyLayout> jasGreyLayout(const JasRaster& raster);
