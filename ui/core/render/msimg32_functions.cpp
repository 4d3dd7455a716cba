/*
 * Finds the two msimg32 drawing functions at run time and hands them out as pointers. Both getters
 * go through one shared record, which is filled on the first call; a null result tells the caller
 * to draw by its own means.
 */
#include "ui/core/render/msimg32_functions.h"

#include "utility/system/system_library.h"

namespace SkinUI {

namespace {

struct Msimg32Functions {
    bool resolved = false;
    bool fallbacksForced = false;
    AlphaBlendFunction alphaBlend = nullptr;
    GradientFillFunction gradientFill = nullptr;
};

Msimg32Functions& Functions()
{
    static Msimg32Functions functions;
    return functions;
}

// The module stays loaded for the rest of the process, so that the real
// functions are used even when the program does not import it.
HMODULE Msimg32Module()
{
    return utility::usystem::loadSystemLibrary(L"msimg32.dll").release();
}

const Msimg32Functions& Resolved()
{
    Msimg32Functions& functions = Functions();
    if (!functions.resolved) {
        // Set before the lookup, so a failed load is remembered as well and not tried again on
        // each paint.
        functions.resolved = true;
        if (HMODULE module = Msimg32Module()) {
            functions.alphaBlend =
                reinterpret_cast<AlphaBlendFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "AlphaBlend")));
            functions.gradientFill =
                reinterpret_cast<GradientFillFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "GradientFill")));
        }
    }
    return functions;
}

}  // namespace

AlphaBlendFunction ResolvedAlphaBlend()
{
    const Msimg32Functions& functions = Resolved();
    return functions.fallbacksForced ? nullptr : functions.alphaBlend;
}

GradientFillFunction ResolvedGradientFill()
{
    const Msimg32Functions& functions = Resolved();
    return functions.fallbacksForced ? nullptr : functions.gradientFill;
}

// Changes only the flag and keeps the pointers found, so clearing it brings the system functions
// back at the next getter call without a new lookup.
void ForceMsimg32Fallbacks(bool force)
{
    Functions().fallbacksForced = force;
}

}  // namespace SkinUI
