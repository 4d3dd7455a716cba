#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The emulator edition the installer fetches and installs. The values are
// part of the contract with the windows (the main window writes 4).
enum ProductKind : int {
    kProductVantor3 = 0,
    kProductVantor4 = 1,
    kProductVantor64 = 2,
    kProductVantor9 = 3,
    kProductVantor5 = 4,      // the 32-bit-compatible edition
    kProductVantor5x64 = 5,
};

// Where the device id is kept and where a fresh one comes from. The defaults
// are the places the emulator's own programs share; tests point them at
// scratch locations so that parallel test processes do not share one id.
struct DeviceIdSettings {
    // Below HKEY_CURRENT_USER; holds "pcid" (read only) and "pcidex".
    std::string registryKey = "Software\\kq\\hxplayer";
    // Empty: the roaming application-data folder + "\\fennick_tarvel.data".
    std::wstring dataFile;
    // Serialises access to the data file with the emulator's programs.
    std::wstring lockName = L"{0FD6A4D5-64F8-4417-8717-FDCFAC4728AE}";
    // A holder that keeps the lock longer is taken to be hung: the data file
    // is then skipped rather than waited for forever.
    DWORD lockWaitMs = 5000;
    // Empty: the network adapters' id (utility::computeMacAddressId).
    std::function<std::string()> adaptersId;
    // Empty: a new GUID text (utility::usystem::createGuidString).
    std::function<std::wstring()> newGuid;
};

// The region and the product kind, and every product-specific name, folder,
// registry key and URL that follows from them; also the device id. One
// object per process (getInstance), made on the main thread before any
// worker starts, so its creation takes no lock.
class ConfigImp {
public:
    static ConfigImp* getInstance();

    ConfigImp();
    explicit ConfigImp(DeviceIdSettings deviceId);
    ConfigImp(const ConfigImp&) = delete;
    ConfigImp& operator=(const ConfigImp&) = delete;

    // Exact, case-sensitive codes; "cn" until set.
    std::wstring getRegion() const;
    void setRegion(const std::wstring& region);

    std::wstring getProductName() const;
    // Appended to a drive root; ends with '\\'.
    std::wstring getInstallSubFolder() const;
    // The name a chosen install folder is tested for.
    std::wstring getProductFolderName() const;
    std::wstring getConfigUrl() const;
    // The built-in package URL, used when the configuration names none.
    std::wstring getInstallerUrl() const;
    std::wstring getHomePageUrl() const;
    // The installed emulator's key below HKEY_CURRENT_USER.
    std::wstring getRegistryKey() const;
    // Empty for the kind that has no desktop shortcut.
    std::wstring getShortcutName() const;
    std::wstring getLanguageFile() const;
    // The package is passed on outside region "cn" only, and only when set.
    std::wstring getOpenIdConfigUrl(const std::wstring& openid, const std::wstring& package) const;
    // folder + "\\" (unless already there) + the region's prefix + version + ".exe";
    // a version that fails the file-name check is left out, as a missing one.
    std::wstring getPackagePath(const std::wstring& folder, const std::wstring& version) const;

    // The device id, without its check characters: the stored encrypted copy
    // when it is valid, otherwise the old-style id, which is then stored
    // encrypted. Cached after the first call. Never empty.
    std::wstring getPCIDNew();
    // The plain id from the registry or the shared data file, else a fresh
    // one (adapters id, GUID text or 32 random digits). Writes nothing.
    // Never empty.
    std::string getPCIDOld();
    // More than 29 characters once blanks are removed.
    static bool isValidPCID(const std::string& id);

private:
    std::wstring region_ = L"cn";

public:
    // Written by the engine from the program's file name and by the main
    // window; kinds outside the table read as the default kind.
    ProductKind productKind = kProductVantor9;

private:
    bool isRegionCn() const { return region_ == L"cn"; }
    std::string idFromStoredRecord(const std::string& base64Record) const;
    void storeRecord(const std::string& id) const;
    std::wstring readSharedDataFile() const;
    std::string freshId() const;

    std::wstring pcidNew_;
    DeviceIdSettings deviceId_;
};
