#pragma once

#include <string>

namespace controls_testing {

// Pictures for the animated image control, made once per test process with
// ImageMagick in a folder of their own:
//   three.gif     24 x 16, frames red, green, blue with delays 10, 20, 0
//   single.gif    8 x 8, one red frame with delay 50
//   still.png     12 x 10, green
//   truncated.gif the first 40 bytes of three.gif
//   garbage.gif   a GIF signature followed by text
//   empty.gif     no bytes
class GifFixtures {
public:
    static const GifFixtures& Get();

    // False when ImageMagick could not make them (the tests then skip).
    bool ready() const { return ready_; }
    // The Windows path of a picture of the folder.
    std::wstring Path(const wchar_t* name) const { return folder_ + name; }

private:
    GifFixtures();

    bool ready_ = false;
    std::wstring folder_;  // with a trailing backslash
};

}  // namespace controls_testing
