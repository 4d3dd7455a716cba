#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace image_test {

// Enhanced metafiles written record by record, for inputs GDI's recorder
// never makes (stock brushes in region fills, absurd fonts).

// One record: its type, its size in bytes, then `payload` padded to 4 bytes.
std::string emfRecord(uint32_t type, const std::string& payload);

// A whole file: the header (bounds in reference pixels, frame in 0.01 mm,
// `handles` slots in the object table, slot 0 being the file's own), the
// records and the end-of-file record.
std::string emfFile(const RECT& bounds, const RECT& frame, uint16_t handles, const std::vector<std::string>& records);

std::string emfCreateBrush(uint32_t slot, COLORREF colour);
// A font of the given height in logical units (negative: the em height).
std::string emfCreateFont(uint32_t slot, int32_t height, const std::wstring& face);
std::string emfSelectObject(uint32_t slotOrStock);
// EMR_FILLRGN or EMR_FRAMERGN of one rectangle with the brush in `brush`.
std::string emfRegionWithBrush(uint32_t type, uint32_t brush, const RECT& rectangle);
std::string emfTextOut(int32_t x, int32_t y, const std::wstring& text);
// Every logical unit drawn `scale` device pixels large, by the world
// transform or by an anisotropic window-to-viewport mapping.
std::string emfWorldScale(float scale);
std::vector<std::string> emfMappingScale(int32_t scale);

}  // namespace image_test
