#pragma once

#include <string>

namespace image_test {

// A fresh, empty file in the temporary folder, deleted when the object goes
// (also when the test fails).
class TempPath {
public:
    TempPath();
    ~TempPath();
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;

    const wchar_t* c_str() const { return path_.c_str(); }
    const std::wstring& str() const { return path_; }

private:
    std::wstring path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::wstring& path);
void writeWholeFile(const std::wstring& path, const std::string& bytes);

}  // namespace image_test
