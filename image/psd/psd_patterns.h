#pragma once

#include "image/psd/psd_reader.h"

// Reads one pattern of a "Patt" or "Pat2" block and, on success, appends it.
psd_status psd_read_pattern(psd_reader* reader);
void psd_pattern_list_release(psd_reader* reader);
