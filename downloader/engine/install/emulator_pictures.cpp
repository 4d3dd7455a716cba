/*
 * Fetches the start-up pictures, the wallpaper and the game icon into the data folder, through
 * fetchers that the caller passes in. Pictures go from startupPictures to downloadPictures, which
 * tries two fetchers in turn. The icon goes through planGameIcon, which settles names and paths
 * without any download, then fetchGameIcon, which carries the plan out and calls convertPngToIco
 * for a PNG. Both ways test a target path for staying inside the data folder before a download
 * starts.
 */
#include "downloader/engine/install/emulator_pictures.h"

#include "downloader/engine/transfer/kq_curl_downloader.h"
#include "image/core/pix_image.h"
#include "utility/net/http_downloader.h"
#include "utility/strings/ustring.h"
#include "utility/log/log.h"
#include "utility/files/file_name_check.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"

namespace engine {
namespace {

// Format numbers as PixImage's DecodeFromFile and EncodeToFile take them.
constexpr uint32_t kPngTypeId = 4;
constexpr uint32_t kIcoTypeId = 5;
// An icon URL this short cannot name a picture.
constexpr size_t kShortestIconUrl = 10;
constexpr int kIconTries = 2;

bool fetchWhole(const FileFetcher& fetch, const std::wstring& url, const std::wstring& path)
{
    // An empty fetcher counts as a failed fetch; calling an empty std::function would throw.
    if (fetch && fetch(url, path)) {
        return true;
    }
    // A cut transfer must not pass for the picture later.
    ::DeleteFileW(path.c_str());
    return false;
}

}  // namespace

bool fetchByWinInet(const std::wstring& url, const std::wstring& path)
{
    utility::CHttpDownloader downloader;
    return downloader.download2file(url, path, nullptr, false);
}

bool fetchByCurl(const std::wstring& url, const std::wstring& path)
{
    return KQCurlDownloader::downloadFile(path, utility::ustring::wideToAnsi(url), {});
}

std::vector<DataPicture> startupPictures(const std::wstring& launchH, const std::wstring& launchV,
                                         const std::wstring& wallpaper)
{
    std::vector<DataPicture> pictures;
    if (!launchH.empty()) {
        pictures.push_back({launchH, L"launch_1920.jpg"});
    }
    if (!launchV.empty()) {
        pictures.push_back({launchV, L"launch_1080.jpg"});
    }
    if (!wallpaper.empty()) {
        pictures.push_back({wallpaper, L"wallpaper.jpg"});
    }
    return pictures;
}

void downloadPictures(const std::wstring& dataFolder, const std::vector<DataPicture>& pictures,
                      const FileFetcher& primary, const FileFetcher& fallback)
{
    for (const DataPicture& picture : pictures) {
        // The name is appended as it stands, so dataFolder has to end in a separator.
        const std::wstring path = dataFolder + picture.fileName;
        if (!utility::ufile::confinePathToFolder(path, dataFolder, L"picture")) {
            continue;
        }
        if (!fetchWhole(primary, picture.url, path)) {
            fetchWhole(fallback, picture.url, path);
        }
    }
}

GameIconPlan planGameIcon(const std::wstring& dataFolder, const std::wstring& shortcutName,
                          const std::wstring& shortcutUrl)
{
    GameIconPlan plan;
    if (shortcutUrl.size() <= kShortestIconUrl) {
        return plan;
    }
    if (shortcutName.empty() || !utility::ufile::acceptFileNameComponent(shortcutName, L"game icon name")) {
        return plan;
    }
    // The subtraction cannot wrap, since the length check above lets through 11 characters or
    // more; for 11 the comparison covers positions 7 to 10.
    const bool fromPng = shortcutUrl.compare(shortcutUrl.size() - 4, 4, L".png") == 0;
    const std::wstring iconPath = dataFolder + shortcutName + L".ico";
    // A URL without that ending is saved directly under the .ico name and is not converted.
    const std::wstring downloadPath = fromPng ? dataFolder + shortcutName + L".png" : iconPath;
    if (!utility::ufile::confinePathToFolder(iconPath, dataFolder, L"game icon") ||
        !utility::ufile::confinePathToFolder(downloadPath, dataFolder, L"game icon download")) {
        return plan;
    }
    plan.wanted = true;
    plan.fromPng = fromPng;
    plan.iconPath = iconPath;
    plan.downloadPath = downloadPath;
    return plan;
}

bool fetchGameIcon(const GameIconPlan& plan, const std::wstring& url, const FileFetcher& fetch, DWORD retryDelayMs)
{
    if (!plan.wanted) {
        return false;
    }
    bool fetched = false;
    // With two tries the delay falls only before the second; a first success ends the loop at
    // once.
    for (int attempt = 0; attempt < kIconTries && !fetched; ++attempt) {
        if (attempt > 0) {
            ::Sleep(retryDelayMs);
        }
        WRITE_LOG(L"download game icon :%s", plan.downloadPath.c_str());
        fetched = fetchWhole(fetch, url, plan.downloadPath);
    }
    // A PNG that arrives but does not convert gives false without another download.
    if (fetched && plan.fromPng) {
        return convertPngToIco(plan.downloadPath, plan.iconPath);
    }
    return fetched;
}

bool convertPngToIco(const std::wstring& pngPath, const std::wstring& icoPath)
{
    PixImage image;
    if (!image.DecodeFromFile(pngPath.c_str(), kPngTypeId)) {
        WRITE_LOG(L"game icon does not decode: %S", image.LastError());
        return false;
    }
    // The icon is encoded beside its final name and moved over it only when complete, so a failed
    // encoding does not touch an icon already at icoPath.
    const std::wstring temporary = icoPath + L".tmp";
    if (!image.EncodeToFile(temporary.c_str(), kIcoTypeId) ||
        !utility::ufile::moveFile(temporary, icoPath, MOVEFILE_REPLACE_EXISTING)) {
        WRITE_LOG(L"game icon not written: %S", image.LastError());
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
