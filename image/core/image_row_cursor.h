#pragma once

#include <windows.h>

#include <cstdint>

class PixImage;

// A decoder's place in a picture: the current column and row and the address
// of the current row.
class ImageRowCursor {
public:
    explicit ImageRowCursor(PixImage& image);

    // Accepts 0 to height inclusive (height points just past the last row);
    // other rows are ignored.
    void SeekRow(int32_t row);
    // As SeekRow, answering the row pointer (unchanged when the row was refused).
    BYTE* SeekRowPointer(int32_t row);

    BYTE* RowPointer() const { return rowPointer_; }
    int32_t Row() const { return row_; }

    int32_t column = 0;
    int32_t stepX = 0;
    int32_t stepY = 0;

private:
    PixImage& image_;
    int32_t row_ = 0;
    BYTE* rowPointer_ = nullptr;
};
