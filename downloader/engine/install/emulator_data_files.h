#pragma once

#include <string>
#include <vector>

// The files the engine writes for the installer and the installed emulator:
// the package-path hand-over file and the emulator's "data.ini". Both are
// written whole under a temporary name and then renamed into place, so a
// reader (or a crash half-way) never sees a file cut short.
namespace engine {

// The package below this size (4 MiB) is an error page or a cut transfer.
constexpr unsigned long long kMinInstallPackageBytes = 4194304;

constexpr wchar_t kDataIniSection[] = L"setting";

// One "data.ini" value: wide, written with the wide profile function, or
// narrow bytes (UTF-8 after a trip through the ANSI code page) written with
// the narrow one, as the emulator reads each key.
struct IniEntry {
    std::wstring key;
    std::wstring wide;
    std::string narrow;
    bool isNarrow = false;

    static IniEntry wideValue(const std::wstring& key, const std::wstring& value);
    // The value converted to the ANSI code page and then to UTF-8: characters
    // the code page lacks are lost on the way, as the emulator expects.
    static IniEntry narrowValue(const std::wstring& key, const std::wstring& value);
};

// The install path joined by one '\\' with "data\\".
std::wstring dataFolderOf(const std::wstring& installPath);

// Creates the folder (with parents), copies an existing file to a temporary
// name, sets the entries in section "setting" there (other keys are kept),
// and renames it over the file. False, with the old file untouched, when
// any step fails, and at once for a path the ANSI code page cannot hold.
// No entries: nothing to write, true.
bool writeIniEntries(const std::wstring& iniPath, const std::vector<IniEntry>& entries);

// The user's roaming application-data folder + "\\kqdownloader\\cachepath.data".
std::wstring packageHandoverFile();

// The package path in the ANSI code page, without terminator; folders made
// first, replaced whole.
bool writePackageHandover(const std::wstring& file, const std::wstring& packagePath);

// The package the main window downloaded itself (packagePath + ".curl")
// exists and is at least 4 MiB; a size that cannot be read passes.
bool isInstallPackageRight(const std::wstring& packagePath);

// Writes bytes to path + ".tmp", flushes, then renames over path.
bool writeFileReplacing(const std::wstring& path, const std::string& bytes);

}  // namespace engine
