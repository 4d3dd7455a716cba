#pragma once

#include <windows.h>

#include <memory>

// Frees a block of bitmap memory the way it was allocated: the bitmaps
// PixImage allocates come from the CRT's aligned heap, a block a decoder hands
// over from the library that allocated it.
struct PixBlockRelease {
    void (*release)(void* block) = nullptr;

    void operator()(BYTE* block) const { release(block); }
};

// The memory that holds a bitmap, owned once.
using PixPixelBlock = std::unique_ptr<BYTE, PixBlockRelease>;
