/*
 * Checks a module name and then asks the current source for the module, which is the system folder
 * unless another source was put in its place.
 */
#include "ui/controls/activex/activex_module_source.h"

#include "utility/log/log.h"
#include "utility/system/system_library.h"

namespace SkinUI {
namespace {

ActiveXModuleSource& CurrentSource()
{
    // Set up on first use and returned by reference, so that the replacement function can assign
    // to it.
    static ActiveXModuleSource source = &SystemFolderActiveXModule;
    return source;
}

}  // namespace

HMODULE SystemFolderActiveXModule(const wchar_t* bareName)
{
    // Gives up ownership, so the module stays loaded after the temporary holder is gone.
    return utility::usystem::loadSystemLibrary(bareName).release();
}

HMODULE FindActiveXModule(const wchar_t* moduleName)
{
    if (moduleName == nullptr || !utility::usystem::isBareModuleName(moduleName)) {
        WRITE_LOG(L"ActiveX module \"%s\" refused: only a file name in the system folder is loaded",
                  moduleName != nullptr ? moduleName : L"");
        return nullptr;
    }
    return CurrentSource()(moduleName);
}

ActiveXModuleSource ReplaceActiveXModuleSource(ActiveXModuleSource source)
{
    const ActiveXModuleSource previous = CurrentSource();
    CurrentSource() = source != nullptr ? source : &SystemFolderActiveXModule;
    return previous;
}

}  // namespace SkinUI
