#include "support/gif_fixtures.h"

#include <windows.h>

#include "support/unix_command.h"

namespace controls_testing {

const GifFixtures& GifFixtures::Get()
{
    static const GifFixtures fixtures;
    return fixtures;
}

GifFixtures::GifFixtures()
{
    const std::string unixFolder =
        testing_support::UnixTempFolder() + "/vantor-gif-anim-" + std::to_string(GetCurrentProcessId());
    folder_ = L"Z:" + std::wstring(unixFolder.begin(), unixFolder.end()) + L"\\";
    for (wchar_t& ch : folder_) {
        ch = ch == L'/' ? L'\\' : ch;
    }
    testing_support::UnixCommand make(
        "mkdir -p " + unixFolder + " && cd " + unixFolder +
        " && convert -size 24x16 -delay 10 xc:'#FF0000' -delay 20 xc:'#00FF00' -delay 0 xc:'#0000FF' "
        "-loop 0 three.gif"
        " && convert -size 8x8 -delay 50 xc:'#FF0000' -loop 0 single.gif"
        " && convert -size 12x10 xc:'#00FF00' still.png"
        " && head -c 40 three.gif > truncated.gif && printf 'GIF89a but not really' > garbage.gif"
        " && : > empty.gif");
    // ImageMagick is part of the test set-up, so only a hang ends this wait:
    // on a loaded machine its start alone can take many seconds.
    constexpr int kMakeHangGuardMs = 180000;
    for (int waited = 0; make.Started() && !make.Finished() && waited < kMakeHangGuardMs; waited += 20) {
        Sleep(20);
    }
    ready_ = make.Finished() && GetFileAttributesW(Path(L"empty.gif").c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace controls_testing
