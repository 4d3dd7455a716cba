#pragma once

#include <cstdio>
#include <string>

// A whole file's bytes, for the benchmarks that decode from memory; empty
// when it cannot be read.
inline std::string benchReadFile(const wchar_t* path)
{
    std::string bytes;
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) {
        return bytes;
    }
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, read);
    }
    std::fclose(file);
    return bytes;
}

inline bool benchWriteFile(const wchar_t* path, const std::string& bytes)
{
    FILE* file = _wfopen(path, L"wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
