#pragma once

#include <windows.h>

namespace SkinUI {

// Where the ActiveX host finds the module a layout names in "modulename".
// The name must be a bare file name (utility::usystem::isBareModuleName); a
// path or a name with separators is refused and logged before any source is
// asked, and the host then takes the registered class instead. The module is
// never freed: the hosted object's code lives in it.
using ActiveXModuleSource = HMODULE (*)(const wchar_t* bareName);

// The system folder (utility::usystem::loadSystemLibrary).
HMODULE SystemFolderActiveXModule(const wchar_t* bareName);

// The module for a layout's "modulename"; null for a refused name or a
// module that cannot be loaded.
HMODULE FindActiveXModule(const wchar_t* moduleName);

// Tests host a control of their own that no system folder holds: the source
// in use afterwards; null restores the system folder. Answers the previous
// source.
ActiveXModuleSource ReplaceActiveXModuleSource(ActiveXModuleSource source);

}  // namespace SkinUI
