/*
 * Finds the path a .lnk file leads to, trying two sources in order. resolveShortcutFromFile first
 * checks the name and that the file exists, then asks the installer interface whether the link is
 * advertised; if so, the component's path is the answer and the link's own recorded path is not
 * read. Any other link goes to readLinkLocalBasePath, whose ANSI path is widened.
 * SystemInstallerShortcuts answers through msi.dll, which it loads inside each call, so it holds
 * no state.
 */
#include "utility/disk/shortcut_target.h"

#include "utility/log/log.h"
#include "utility/system/module_function.h"
#include "utility/system/system_library.h"
#include "utility/scoped_resource.h"
#include "utility/disk/shell_link_file.h"
#include "utility/files/ufile.h"
#include "utility/files/ufile_path.h"
#include "utility/strings/ustring.h"

namespace utility::usystem {

namespace {

// 87 is positive, so SUCCEEDED() would take it for success; a caller has to compare with S_OK.
constexpr HRESULT kTargetNotFound = ERROR_INVALID_PARAMETER;

// msi.dll's export ordinals; the names are not exported on every version.
constexpr WORD kMsiGetShortcutTargetW = 217;
constexpr WORD kMsiGetComponentPathW = 173;

using GetShortcutTargetFunction = UINT(WINAPI*)(LPCWSTR, LPWSTR, LPWSTR, LPWSTR);
using GetComponentPathFunction = int(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR, DWORD*);

class SystemInstallerShortcuts : public IInstallerShortcuts {
public:
    UINT shortcutTarget(const std::wstring& linkPath, wchar_t* productCode, wchar_t* featureId,
                        wchar_t* componentCode) const override
    {
        const ScopedModule msi = loadSystemLibrary(L"msi.dll");
        const auto getTarget =
            findModuleFunction<GetShortcutTargetFunction>(msi.get(), MAKEINTRESOURCEA(kMsiGetShortcutTargetW));
        // This value is not ERROR_SUCCESS, so the resolver treats the link as not advertised and
        // reads the file itself.
        if (getTarget == nullptr) {
            return ERROR_PROC_NOT_FOUND;
        }
        return getTarget(linkPath.c_str(), productCode, featureId, componentCode);
    }

    int componentPath(const wchar_t* productCode, const wchar_t* componentCode, wchar_t* path,
                      DWORD* capacity) const override
    {
        const ScopedModule msi = loadSystemLibrary(L"msi.dll");
        const auto getPath =
            findModuleFunction<GetComponentPathFunction>(msi.get(), MAKEINTRESOURCEA(kMsiGetComponentPathW));
        if (getPath == nullptr) {
            return -1;  // INSTALLSTATE_UNKNOWN
        }
        return getPath(productCode, componentCode, path, capacity);
    }
};

bool hasLinkExtension(const std::wstring& path)
{
    std::wstring extension = ufile::getExtension(path);
    ustring::toLower(extension);
    return extension == L".lnk";
}

}  // namespace

const IInstallerShortcuts& systemInstallerShortcuts()
{
    static const SystemInstallerShortcuts installer;
    return installer;
}

HRESULT resolveShortcutFromFile(const std::wstring& linkPath, std::wstring& targetPath,
                                const IInstallerShortcuts& installer)
{
    // "a.lnk", 5 characters, is the shortest name that can pass.
    if (linkPath.size() < 5 || !hasLinkExtension(linkPath)) {
        return E_FAIL;
    }
    // Asking Windows Installer loads msi.dll and a dozen DLLs behind it, which
    // a first install, with no shortcut yet, would pay for before its window
    // shows.
    if (!ufile::isFile(linkPath)) {
        return kTargetNotFound;
    }

    wchar_t product[kInstallerIdChars] = {};
    wchar_t feature[kInstallerIdChars] = {};
    wchar_t component[kInstallerIdChars] = {};
    if (installer.shortcutTarget(linkPath, product, feature, component) == ERROR_SUCCESS) {
        wchar_t path[kComponentPathChars] = {};
        DWORD capacity = kComponentPathChars;
        // An advertised link is settled here: a component in any other state, such as absent or
        // run from source, ends the search without trying the link's own path. capacity goes in as
        // 520 characters, not bytes.
        if (installer.componentPath(product, component, path, &capacity) != kInstalledLocally) {
            return kTargetNotFound;
        }
        path[kComponentPathChars - 1] = L'\0';
        targetPath = path;
        return S_OK;
    }

    std::string ansiPath;
    switch (readLinkLocalBasePath(linkPath, ansiPath)) {
    case LinkPathRead::kFound:
        targetPath = ustring::ansiToWide(ansiPath);
        return S_OK;
    case LinkPathRead::kTooLong:
        // A path of 515 bytes and its NUL still fit the reader's 516; 516 bytes without a NUL end
        // here.
        WRITE_LOG(L"resolveShortcutFromFile buffer is too small");
        targetPath.clear();
        return S_OK;
    case LinkPathRead::kUnreadable:
        break;
    }
    return kTargetNotFound;
}

}  // namespace utility::usystem
