/*
 * Splits UTF-8 text into lines and tab-separated cells, one line per call. The constructor cuts
 * the length at the first NUL; after that position_ only moves forward and rests on the break that
 * ended the last line, so the next call skips it together with blank lines. The text is not copied
 * and must outlive the reader.
 */
#include "ui/core/resources/language_table_parser.h"

#include <windows.h>

#include <cstring>

namespace SkinUI {
namespace {

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

CUIString convertCell(const char* text, size_t length)
{
    // This limit counts bytes: 2048 or more are refused unconverted. A cell of 600 ASCII bytes
    // passes here, but the conversion fails for lack of room and gives an empty cell too.
    if (length == 0 || length >= static_cast<size_t>(LanguageTableReader::kCellUnits) * 4) {
        return CUIString();
    }
    wchar_t cell[LanguageTableReader::kCellUnits];
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), cell,
                                            LanguageTableReader::kCellUnits - 1);
    return units > 0 ? CUIString(cell, units) : CUIString();
}

}  // namespace

LanguageTableReader::LanguageTableReader(const char* utf8, size_t length) : data_(utf8), length_(length)
{
    // Nothing after a NUL byte is read.
    const void* nul = length_ != 0 ? std::memchr(data_, '\0', length_) : nullptr;
    if (nul != nullptr) {
        length_ = static_cast<size_t>(static_cast<const char*>(nul) - data_);
    }
}

bool LanguageTableReader::SplitLanguageLine(std::vector<CUIString>& cells)
{
    cells.clear();
    while (position_ < length_ && isLineBreak(data_[position_])) {
        ++position_;
    }
    if (position_ >= length_) {
        return false;
    }
    size_t end = position_;
    while (end < length_ && !isLineBreak(data_[end])) {
        ++end;
    }
    size_t cellStart = position_;
    // The pass at i == end closes the last cell, which has no TAB after it. For "a<TAB>b<TAB>"
    // that pass finds i equal to cellStart and adds no third cell.
    for (size_t i = position_; i <= end; ++i) {
        if (i == end || data_[i] == '\t') {
            if (i < end || i > cellStart) {
                cells.push_back(convertCell(data_ + cellStart, i - cellStart));
            }
            cellStart = i + 1;
        }
    }
    position_ = end;
    return true;
}

}  // namespace SkinUI
