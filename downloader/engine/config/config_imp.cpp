/*
 * Derives product names, folders, the registry key, URLs and the package path from two settings,
 * the region and the product kind. Each getter works its answer out anew, so a change to either
 * setting shows in the next call. The kind picks a row of kProducts and the region picks between
 * its cn and other columns, while home pages and language files have their own region lists with a
 * fallback. Neither setting is guarded by a lock.
 */
#include "downloader/engine/config/config_imp.h"

#include "downloader/engine/config/service_hosts.h"
#include "utility/files/file_name_check.h"
#include "utility/strings/ustring.h"

#include <iterator>
#include <utility>

namespace {

// Created on first use and not deleted afterwards, so pointers from getInstance stay valid until
// the process ends.
ConfigImp* g_instance = nullptr;

// Only the name and the subfolder differ by region; the last three columns hold for all regions.
// Subfolders must keep their trailing backslash, which getInstallSubFolder does not add.
struct ProductRow {
    const wchar_t* nameCn;
    const wchar_t* nameOther;
    const wchar_t* subFolderCn;
    const wchar_t* subFolderOther;
    const wchar_t* installerFile;
    const wchar_t* registryKey;
    const wchar_t* shortcutName;  // empty: no desktop shortcut
};

// Indexed by ProductKind. The 32-bit-compatible editions (4 and 5) install
// over the cn products of the same bitness and, elsewhere, over Vantor3.0.
const ProductRow kProducts[] = {
    {L"Vantor3", L"Vantor3.0", L"tarvel\\Vantor3\\", L"Vantor\\Vantor3.0\\", L"kqinst3.0.exe",
     L"Software\\Fennick2\\hxplayer", L""},
    {L"Vantor4", L"Vantor4.0", L"tarvel\\Vantor4\\", L"Vantor\\Vantor4.0\\", L"kqinst4.0.exe",
     L"Software\\tarvel\\Vantor", L"Tarvel\u6a21\u62df\u5668.lnk"},
    {L"Vantor64", L"Vantor64", L"tarvel\\Vantor64\\", L"Vantor\\Vantor64\\", L"kqinst64.exe",
     L"Software\\tarvel\\Vantor64", L"Tarvel\u6a21\u62df\u566864.lnk"},
    {L"Vantor9", L"Vantor9", L"tarvel\\Vantor9\\", L"Vantor\\Vantor9\\", L"kqinst9.0.exe",
     L"Software\\tarvel\\Vantor9", L"Tarvel\u6a21\u62df\u56689.lnk"},
    {L"Vantor4", L"Vantor3.0", L"tarvel\\Vantor4\\", L"Vantor\\Vantor3.0\\", L"kqinst5.0.exe",
     L"Software\\tarvel\\Vantor", L"Tarvel\u6a21\u62df\u56685.lnk"},
    {L"Vantor64", L"Vantor3.0", L"tarvel\\Vantor64\\", L"Vantor\\Vantor3.0\\", L"kqinst5(64).exe",
     L"Software\\tarvel\\Vantor64", L"Tarvel\u6a21\u62df\u566864.lnk"},
};

// Keeps table access in range for a kind cast from an arbitrary number: -1 and 6 both give the
// Vantor9 row. A new enum value without a row of its own would also silently read as Vantor9.
const ProductRow& productRow(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kProducts)))
        return kProducts[kProductVantor9];
    return kProducts[kind];
}

// Regions with a language bundle of their own; every other region reads English.
const wchar_t* const kLanguageRegions[] = {L"cn", L"tw", L"kr", L"vn", L"th", L"ru", L"pt",
                                           L"fr", L"jp", L"es", L"id", L"ar", L"fa"};

struct HomePageRow {
    const wchar_t* region;
    const wchar_t* url;
};

// The home pages are the public sites, not services, so the service override
// does not move them.
const HomePageRow kHomePages[] = {
    {L"cn", L"http://www.vantor-emu.cn/"},
    {L"tw", L"https://www.vantor-emu.tw/"},
    {L"kr", L"https://kr.vantor-emu.com/"},
    {L"vn", L"https://vn.vantor-emu.com/"},
    {L"th", L"https://th.vantor-emu.com/"},
    {L"ru", L"https://ru.vantor-emu.com/"},
    {L"pt", L"https://pt.vantor-emu.com/"},
    {L"id", L"https://id.vantor-emu.com/"},
    {L"es", L"https://es.vantor-emu.com/"},
    {L"fr", L"https://fr.vantor-emu.com/"},
    {L"jp", L"https://jp.vantor-emu.com/"},
    {L"ar", L"https://ar.vantor-emu.com/"},
    {L"fa", L"https://fa.vantor-emu.com/"},
};
// Used for a region without a row above, such as "de".
constexpr wchar_t kInternationalHomePage[] = L"https://www.vantor-emu.com/";

}  // namespace

ConfigImp* ConfigImp::getInstance()
{
    if (g_instance == nullptr)
        g_instance = new ConfigImp();
    return g_instance;
}

ConfigImp::ConfigImp() = default;

// Replaces only the device id settings; region and product kind keep their in-class defaults.
ConfigImp::ConfigImp(DeviceIdSettings deviceId) : deviceId_(std::move(deviceId)) {}

std::wstring ConfigImp::getRegion() const
{
    return region_;
}

// Stores the text unchecked. "CN" is not "cn", so it would select the non-cn names, the
// international home page and the English language file.
void ConfigImp::setRegion(const std::wstring& region)
{
    region_ = region;
}

std::wstring ConfigImp::getProductName() const
{
    const ProductRow& row = productRow(productKind);
    // Kind 4 gives "Vantor4" in region cn and "Vantor3.0" elsewhere.
    return isRegionCn() ? row.nameCn : row.nameOther;
}

std::wstring ConfigImp::getInstallSubFolder() const
{
    const ProductRow& row = productRow(productKind);
    return isRegionCn() ? row.subFolderCn : row.subFolderOther;
}

std::wstring ConfigImp::getProductFolderName() const
{
    // The same word for every kind and region. Each subfolder in kProducts contains it, so a new
    // row should keep to that.
    return L"Vantor";
}

std::wstring ConfigImp::getConfigUrl() const
{
    return engine::serviceUrl(engine::ServiceHost::Download, L"/kq/tarvelex");
}

std::wstring ConfigImp::getInstallerUrl() const
{
    // The explicit std::wstring is needed because two wide character pointers cannot be added.
    // Kind 1 asks for /download/release/kqinst4.0.exe.
    return engine::serviceUrl(engine::ServiceHost::Download,
                              std::wstring(L"/download/release/") + productRow(productKind).installerFile);
}

std::wstring ConfigImp::getHomePageUrl() const
{
    for (const HomePageRow& row : kHomePages) {
        if (region_ == row.region)
            return row.url;
    }
    return kInternationalHomePage;
}

std::wstring ConfigImp::getRegistryKey() const
{
    // Kinds 1 and 4 share a key, as do 2 and 5, so the key alone does not tell those editions
    // apart.
    return productRow(productKind).registryKey;
}

std::wstring ConfigImp::getShortcutName() const
{
    return productRow(productKind).shortcutName;
}

std::wstring ConfigImp::getLanguageFile() const
{
    std::wstring code = L"en";
    for (const wchar_t* region : kLanguageRegions) {
        // The region reaches the file name only when it equals a listed code: "tw" gives
        // language\downloader_tw.xml, while "de" keeps "en". The codes are distinct, so going on
        // after a match changes nothing.
        if (region_ == region)
            code = region;
    }
    return L"language\\downloader_" + code + L".xml";
}

std::wstring ConfigImp::getOpenIdConfigUrl(const std::wstring& openid, const std::wstring& package) const
{
    // The two forms differ in host as well as path: openid 42 is
    // /player_files/openidconfig/42.data on the Content host in cn, and /voz/properties?openid=42
    // on the Api host elsewhere.
    if (isRegionCn())
        return engine::serviceUrl(engine::ServiceHost::Content, L"/player_files/openidconfig/" + openid + L".data");
    std::wstring path = L"/voz/properties?openid=" + openid;
    if (!package.empty())
        path += L"&packageName=" + package;
    return engine::serviceUrl(engine::ServiceHost::Api, path);
}

std::wstring ConfigImp::getPackagePath(const std::wstring& folder, const std::wstring& version) const
{
    std::wstring path = folder;
    if (!utility::ustring::endsWith(path, L"\\"))
        path += L'\\';
    path += isRegionCn() ? L"kqinst_" : L"Vantor_";
    // A version that is no plain name reads as a missing one.
    const bool plainVersion = version.empty() || utility::ufile::acceptFileNameComponent(version, L"package version");
    // A refused version is dropped whole, so it cannot lead the path out of the folder. Outside
    // cn, folder D:\dl with version 9.1 gives D:\dl\Vantor_9.1.exe, and without a usable version
    // D:\dl\Vantor_.exe.
    return path + (plainVersion ? version : std::wstring()) + L".exe";
}
