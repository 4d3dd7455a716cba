#pragma once

#include <string>

namespace testsupport {

// A key path of its own below HKEY_CURRENT_USER\Software\VantorTest (not
// created here), deleted with its values and subkeys at scope end even when
// a test fails.
class ScratchRegKey {
public:
    static constexpr char kTestRoot[] = "Software\\VantorTest";

    ScratchRegKey();
    ~ScratchRegKey();
    ScratchRegKey(const ScratchRegKey&) = delete;
    ScratchRegKey& operator=(const ScratchRegKey&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
