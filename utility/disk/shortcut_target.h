#pragma once

#include <windows.h>

#include <string>

// The target path of a shortcut (.lnk) file, as the engine uses it to find an
// emulator installed earlier from the shortcut on the desktop.
namespace utility::usystem {

// Characters of a product code, feature id or component code with terminator.
constexpr DWORD kInstallerIdChars = 39;
// Characters of the component path buffer.
constexpr DWORD kComponentPathChars = 520;
// MsiGetComponentPathW's INSTALLSTATE_LOCAL.
constexpr int kInstalledLocally = 3;

// The Windows Installer's two answers about advertised shortcuts, which point
// at an installed component rather than at a file. msi.dll exports them by
// ordinal; Wine cannot make an advertised shortcut, so the resolution is tested
// through a fake and systemInstallerShortcuts() is the real one and the default.
class IInstallerShortcuts {
public:
    virtual ~IInstallerShortcuts() = default;
    // Ordinal 217 (MsiGetShortcutTargetW): 0 when the link is advertised and
    // the three buffers of kInstallerIdChars hold its product, feature and
    // component; any other value otherwise, also when msi.dll is missing.
    virtual UINT shortcutTarget(const std::wstring& linkPath, wchar_t* productCode, wchar_t* featureId,
                                wchar_t* componentCode) const = 0;
    // Ordinal 173 (MsiGetComponentPathW): the component's install state, its
    // path in the buffer of *capacity characters.
    virtual int componentPath(const wchar_t* productCode, const wchar_t* componentCode, wchar_t* path,
                              DWORD* capacity) const = 0;
};

const IInstallerShortcuts& systemInstallerShortcuts();

// 0 with the target in targetPath; E_FAIL without touching the file when the
// path is shorter than 5 characters or its extension (in any letter case) is
// not ".lnk"; ERROR_INVALID_PARAMETER (87) when the target cannot be found.
// targetPath is written only on 0 — and is then empty when the link's path
// was too long to read (logged).
HRESULT resolveShortcutFromFile(const std::wstring& linkPath, std::wstring& targetPath,
                                const IInstallerShortcuts& installer = systemInstallerShortcuts());

}  // namespace utility::usystem
