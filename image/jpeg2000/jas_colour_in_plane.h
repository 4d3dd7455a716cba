#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>

struct JasColourLayout;

// A decoded sample takes 4 bytes and a 24-bit pixel 3, so the bitmap of an
// evenly sized colour picture fits inside the plane of its first component,
// header included; building it there spares the first touch of a new
// bitmap's pages.
//
// Where the bitmap's rows start, in bytes from the start of a plane of
// width x height samples at planeAddress, for the walk below: on a cache line,
// with room for the bitmap's header before them. None when the plane has no
// such place (a narrow picture gains too little on each row).
std::optional<size_t> jasColourRowsOffsetInPlane(int32_t width, int32_t height, uintptr_t planeAddress);

// Writes the colour rows of an even layout (as jasStoreColourRows takes
// them) into the first colour component's own plane, bottom row first from
// plane + rowsOffset, rows padded with zeros to the bitmap's stride; the
// bytes before rowsOffset are left to the caller. rowsOffset comes from
// jasColourRowsOffsetInPlane. The samples are gone afterwards.
void jasStoreColourRowsInPlane(const JasColourLayout& layout, bool ycc, BYTE* plane, size_t rowsOffset);
