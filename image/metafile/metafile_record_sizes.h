#pragma once

#include <cstdint>

// The bytes an EMF record of `type` takes up to the end of its fixed fields,
// its type and size included: the player reads those fields wherever the
// record ends, so a shorter record hands it the next record's bytes as its
// own. 8 (the type and the size alone) for records without fixed fields, and
// for the kinds no drawing depends on (colour spaces and profiles, OpenGL
// and escape records), which are left as they were.
uint32_t emfFixedRecordBytes(uint32_t type);
