#pragma once

#include <windows.h>

#include <cstddef>
#include <thread>

// Writes one byte of every page of a new bitmap's pixels on a thread of its
// own, so that the system commits those pages while OpenJPEG decodes rather
// than in the colour pass afterwards: committing fresh pages costs more than
// filling them. Joins when destroyed; without a thread it does nothing.
class JasBitmapPrefault {
public:
    JasBitmapPrefault(BYTE* pixels, size_t bytes);
    ~JasBitmapPrefault();
    JasBitmapPrefault(const JasBitmapPrefault&) = delete;
    JasBitmapPrefault& operator=(const JasBitmapPrefault&) = delete;

private:
    std::thread worker_;
};
