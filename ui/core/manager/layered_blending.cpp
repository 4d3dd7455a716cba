#include "ui/core/manager/layered_blending.h"

#include <windows.h>

#include "utility/system/module_function.h"

namespace SkinUI {
namespace {

using WineVersionFunction = const char*(__cdecl*)();

// Wine's X11 driver cannot know whether a compositing manager will blend the
// pixels, so under Wine no partial transparency is relied upon.
bool runsOnWindowsItself()
{
    static const bool onWindows =
        utility::findModuleFunction<WineVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ==
        nullptr;
    return onWindows;
}

PartialAlphaProbe& probe()
{
    static PartialAlphaProbe current = nullptr;
    return current;
}

}  // namespace

bool SystemBlendsPartialAlpha() { return probe() != nullptr ? probe()() : runsOnWindowsItself(); }

void SetPartialAlphaProbe(PartialAlphaProbe replacement) { probe() = replacement; }

}  // namespace SkinUI
