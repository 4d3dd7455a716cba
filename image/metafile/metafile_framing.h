#pragma once

#include <cstddef>
#include <cstdint>

// Whether a metafile's records tile its bytes exactly: every record's size
// lies inside what is left, and the last record is the end-of-file record.
// The platform's player trusts these sizes, so a file that lies about one
// is refused before it gets there.
bool wmfRecordsFit(const uint8_t* bytes, size_t size);
bool emfRecordsFit(const uint8_t* bytes, size_t size);
