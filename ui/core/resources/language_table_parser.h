#pragma once

#include "ui/core/types/ui_string.h"

#include <cstddef>
#include <vector>

namespace SkinUI {

// The lines of multi_language.tsv: UTF-8 text, lines ending at CR or LF,
// cells separated by TAB. Reading stops at the end of the data or at a NUL
// byte.
class LanguageTableReader {
public:
    // Each cell holds at most this many UTF-16 units, terminator included;
    // a longer cell reads as empty.
    static constexpr int kCellUnits = 512;

    LanguageTableReader(const char* utf8, size_t length);

    // The next non-empty line's cells: an empty cell stays in its column
    // (also a leading one), a TAB ending the line adds no cell. False at the
    // end of the data.
    bool SplitLanguageLine(std::vector<CUIString>& cells);

private:
    const char* data_;
    size_t length_;
    size_t position_ = 0;
};

}  // namespace SkinUI
