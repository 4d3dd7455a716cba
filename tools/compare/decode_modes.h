#pragma once

#include <string>

// A file decodes at its own size; a metafile also with its picture stretched
// until its longer side is kLargestSide pixels, the largest the decoder draws.
constexpr char kOwnSizeMode[] = "own";
constexpr char kLargestMode[] = "4000";
constexpr int kLargestSide = 4000;

// Whether the file's first bytes say it is an EMF or a placeable WMF.
bool isStretchableMetafile(const std::wstring& path);
// The file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::wstring& path);
