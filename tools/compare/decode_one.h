#pragma once

#include <string>

// Decodes the file as the app does (PixImage::DecodeFromFile, the type found
// from the content) in the given mode and prints its report line. The
// stretched metafile goes through a temporary file for the same reason.
// Returns the process's exit code: 0 once the line is out.
int decodeAndReport(const std::wstring& path, const std::string& mode);
