/*
 * Opens the package before checking it, so that no change can slip in between check and hold; the
 * handle goes to the caller only after the check has passed.
 */
#include "downloader/engine/install/package_hold.h"

#include "utility/files/file_open.h"
#include "utility/log/log.h"

namespace engine {

utility::ScopedFileHandle holdCheckedPackage(const std::wstring& path,
                                             const std::function<bool(const std::wstring&)>& check)
{
    utility::ScopedFileHandle held = utility::ufile::openForSharedRead(path);
    if (!held) {
        WRITE_LOG(L"package cannot be held: %s, error = %lu", path.c_str(), ::GetLastError());
        return {};
    }
    if (!check(path)) {
        WRITE_LOG(L"package refused under its hold: %s", path.c_str());
        // The local handle closes on return, which ends the hold.
        return {};
    }
    return held;
}

}  // namespace engine
