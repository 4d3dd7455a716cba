// CUIManager's process-wide module, version, language and folder settings.
#include "ui/core/manager/ui_manager.h"

#include "ui/core/resources/process_resources.h"
#include "ui/core/theme/theme_colors.h"
#include "ui/core/window/ui_os_version.h"

namespace SkinUI {
namespace {

int readWindowsMajorVersion()
{
    DWORD major = 0;
    DWORD minor = 0;
    // A failed query gives 0, the same value the setting has before SetModuleInstance runs.
    return CUIOsVersion::SystemQueries().ReportedVersion(major, minor) ? static_cast<int>(major) : 0;
}

bool endsWithSeparator(const CUIString& path)
{
    const int length = path.Length();
    return length > 0 && (path.CharAt(length - 1) == L'\\' || path.CharAt(length - 1) == L'/');
}

}  // namespace

void CUIManager::SetModuleInstance(HINSTANCE instance)
{
    UIProcessResources& resources = ProcessResources();
    resources.moduleInstance = instance;
    resources.windowsMajorVersion = readWindowsMajorVersion();
    LoadThemeColors();
}

HINSTANCE CUIManager::ModuleInstance()
{
    return ProcessResources().moduleInstance;
}

HINSTANCE CUIManager::ResourceModule()
{
    return ProcessResources().moduleInstance;
}

int CUIManager::WindowsMajorVersion()
{
    return ProcessResources().windowsMajorVersion;
}

CUIString CUIManager::ModuleDirectory()
{
    HINSTANCE instance = ProcessResources().moduleInstance;
    if (instance == nullptr) {
        return CUIString();
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it had to cut the path. That case is given
    // length 0, like a failed call, so that no truncated directory is used.
    CUIString directory(path, length < MAX_PATH ? static_cast<int>(length) : 0);
    const int separator = directory.ReverseFind(L'\\');
    return separator < 0 ? directory : directory.Left(separator + 1);
}

void CUIManager::SelectLanguage(const wchar_t* code, const wchar_t* fallback)
{
    // A null or empty code selects the fallback. Only the name is recorded here; the language
    // table is not loaded again.
    ProcessResources().currentLanguage = (code != nullptr && code[0] != L'\0') ? code : fallback;
}

CUIString CUIManager::CurrentLanguage()
{
    return ProcessResources().currentLanguage;
}

void CUIManager::SetResourceFolder(const wchar_t* path)
{
    // This is a reference to the shared setting, so each change below takes effect there at once.
    CUIString& folder = ProcessResources().resourceFolder;
    folder = path;
    // FindFirstFileW finds no folder named with a trailing separator, so the
    // probe goes without it; the folder keeps its own.
    CUIString probe = folder;
    // For example, "skin\" is probed as "skin" and stored unchanged, while "skin" gains its
    // backslash at the end. ReadResourceFile relies on that separator when it joins folder and
    // file name.
    if (endsWithSeparator(probe)) {
        probe = probe.Left(probe.Length() - 1);
    }
    WIN32_FIND_DATAW found;
    HANDLE search = probe.IsEmptyText() ? INVALID_HANDLE_VALUE : ::FindFirstFileW(probe.GetData(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty folder makes ReadResourceFile skip the disk for names without a drive, leaving
        // the skin file map as their only source.
        folder.Clear();
        return;
    }
    ::FindClose(search);
    if (!endsWithSeparator(folder)) {
        folder += L'\\';
    }
}

const CUIString& CUIManager::ResourceFolder()
{
    return ProcessResources().resourceFolder;
}

}  // namespace SkinUI
