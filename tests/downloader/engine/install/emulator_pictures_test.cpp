#include "downloader/engine/install/emulator_pictures.h"

#include "image/core/pix_image.h"
#include "tests/utility/support/folder_snapshot.h"
#include "tests/support/hostile_names.h"
#include "tests/support/standin.h"
#include "tests/utility/support/scratch_folder.h"
#include "utility/files/ufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes "<url>" into the file, or a cut body and false for URLs holding "bad".
struct FakeFetcher {
    // Every request is noted here, failed ones included, so its size is the number of attempts.
    std::vector<std::wstring> urls;
    // Number of coming requests that fail whatever their URL.
    int failuresLeft = 0;

    engine::FileFetcher fetcher()
    {
        // The returned function refers back to this object, which therefore has to outlive it.
        return [this](const std::wstring& url, const std::wstring& path) {
            urls.push_back(url);
            // A URL with "bad" fails without using up a counted failure, because the right side is
            // then not evaluated. With failuresLeft at 1 the next other request fails and the one
            // after it succeeds; the counter going below zero changes nothing.
            const bool fail = url.find(L"bad") != std::wstring::npos || failuresLeft-- > 0;
            // A failed request still writes its cut body, so the tests can see whether the engine
            // removes it. The URL is narrowed character by character, which suits the ASCII URLs
            // used here.
            testsupport::writeFileBytes(path, fail ? "cut" : std::string(url.begin(), url.end()));
            return !fail;
        };
    }
};

TEST(EmulatorPictures, OnlyConfiguredPicturesUnderTheirNames)
{
    const std::vector<engine::DataPicture> all = engine::startupPictures(L"h", L"v", L"w");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].fileName, L"launch_1920.jpg");
    EXPECT_EQ(all[0].url, L"h");
    EXPECT_EQ(all[1].fileName, L"launch_1080.jpg");
    EXPECT_EQ(all[2].fileName, L"wallpaper.jpg");
    // An empty URL drops its picture from the list, and the one that remains keeps its own file
    // name instead of moving up to the first.
    const std::vector<engine::DataPicture> some = engine::startupPictures(L"", L"v", L"");
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].fileName, L"launch_1080.jpg");
}

TEST(EmulatorPictures, FallbackTakesOverAndAFailedPictureLeavesNothing)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.path() + L"\\";
    FakeFetcher primary;
    FakeFetcher fallback;
    // The primary fails the first picture by count and the second by its URL. The fallback is thus
    // asked for both, stores the first and fails the second, which gives two requests on each
    // side.
    primary.failuresLeft = 1;
    engine::downloadPictures(data, {{L"http://h/one", L"launch_1920.jpg"}, {L"http://h/bad", L"wallpaper.jpg"}},
                             primary.fetcher(), fallback.fetcher());
    EXPECT_EQ(testsupport::readFileBytes(data + L"launch_1920.jpg"), "http://h/one");   // by the fallback
    EXPECT_FALSE(utility::ufile::isExist(data + L"wallpaper.jpg"));
    EXPECT_EQ(primary.urls.size(), 2u);
    EXPECT_EQ(fallback.urls.size(), 2u);
}

TEST(EmulatorPictures, IconPlanFollowsTheUrl)
{
    struct Row {
        const wchar_t* url;
        bool wanted;
        bool fromPng;
    };
    const Row rows[] = {
        {L"", false, false},
        {L"http://a.p", false, false},        // exactly 10 characters
        {L"http://a/b.png", true, true},
        {L"http://a/b.ico", true, false},
        {L"http://a/b.PNG", true, false},     // the ending compares exactly
        {L"http://a/b.png?x", true, false},
    };
    for (const Row& row : rows) {
        const engine::GameIconPlan plan = engine::planGameIcon(L"D:\\V\\data\\", L"Game", row.url);
        EXPECT_EQ(plan.wanted, row.wanted) << row.url;
        // The paths and the PNG flag are compared just for icons that are wanted.
        if (row.wanted) {
            EXPECT_EQ(plan.fromPng, row.fromPng) << row.url;
            EXPECT_EQ(plan.iconPath, L"D:\\V\\data\\Game.ico");
            // A PNG is downloaded under its own ending and converted afterwards, while another
            // format goes straight to the icon path.
            EXPECT_EQ(plan.downloadPath, row.fromPng ? L"D:\\V\\data\\Game.png" : L"D:\\V\\data\\Game.ico");
        }
    }
}

// The icon's name comes from the service: a hostile one fetches nothing and
// writes nothing, in the data folder or beside it.
TEST(EmulatorPictures, HostileIconNameFetchesAndWritesNothing)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.pathOf(L"install\\data\\");
    ASSERT_TRUE(utility::ufile::makeDir(data));
    // Taken after the data folder is made, so that any later difference comes from planning or
    // fetching.
    const auto before = testsupport::snapshotFiles(folder.path());
    for (const testsupport::HostileName& row : testsupport::hostileFileNames()) {
        for (const wchar_t* url : {L"http://host/icon.png", L"http://host/icon.ico"}) {
            SCOPED_TRACE(row.label);
            SCOPED_TRACE(url);
            const engine::GameIconPlan plan = engine::planGameIcon(data, row.text, url);
            EXPECT_FALSE(plan.wanted);
            FakeFetcher fetcher;
            // The fetch is called although the plan says no: it has to refuse by itself, before
            // the fetcher is asked.
            EXPECT_FALSE(engine::fetchGameIcon(plan, url, fetcher.fetcher(), 0));
            EXPECT_TRUE(fetcher.urls.empty());
        }
    }
    EXPECT_EQ(testsupport::snapshotFiles(folder.path()), before);
}

// A name the configuration lacked, or that was refused as a file name, is
// empty: the icon has no file to go to, and "data\.png" or "data\.ico" is
// no icon the shortcut could name.
TEST(EmulatorPictures, IconWithoutANameIsNeitherPlannedNorFetched)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.pathOf(L"install\\data\\");
    ASSERT_TRUE(utility::ufile::makeDir(data));
    const auto before = testsupport::snapshotFiles(folder.path());
    for (const wchar_t* url : {L"http://host/icon.png", L"http://host/icon.ico"}) {
        SCOPED_TRACE(url);
        const engine::GameIconPlan plan = engine::planGameIcon(data, L"", url);
        EXPECT_FALSE(plan.wanted);
        // Even an unwanted plan must not carry the path made of the ending alone, in case a caller
        // reads the path without looking at the flag.
        EXPECT_NE(plan.iconPath, data + L".ico");
        FakeFetcher fetcher;
        EXPECT_FALSE(engine::fetchGameIcon(plan, url, fetcher.fetcher(), 0));
        EXPECT_TRUE(fetcher.urls.empty());
    }
    EXPECT_EQ(testsupport::snapshotFiles(folder.path()), before);
}

TEST(EmulatorPictures, PictureNamesThatLeaveTheDataFolderAreSkipped)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.pathOf(L"install\\data\\");
    ASSERT_TRUE(utility::ufile::makeDir(data));
    FakeFetcher fetcher;
    // The same fetcher serves as primary and fallback, so its one list shows that a refused name
    // is requested through neither. The good picture comes last to prove that refused ones do not
    // end the loop.
    engine::downloadPictures(data,
                             {{L"http://h/a", L"..\\..\\victim.jpg"},
                              {L"http://h/b", testsupport::withNul(L"..\\victim.jpg", L"launch.jpg")},
                              {L"http://h/c", L"wallpaper.jpg"}},
                             fetcher.fetcher(), fetcher.fetcher());
    EXPECT_EQ(fetcher.urls, std::vector<std::wstring>{L"http://h/c"});
    // The snapshot lists folders with a trailing backslash and empty content, and files with their
    // bytes. The full comparison would also reveal a file written outside the data folder.
    EXPECT_EQ(testsupport::snapshotFiles(folder.path()),
              (std::map<std::wstring, std::string>{{L"install\\", ""},
                                                   {L"install\\data\\", ""},
                                                   {L"install\\data\\wallpaper.jpg", "http://h/c"}}));
}

TEST(EmulatorPictures, IconGetsASecondTryAndNoMore)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.path() + L"\\";
    const engine::GameIconPlan plan = engine::planGameIcon(data, L"Game", L"http://host/icon.ico");

    FakeFetcher once;
    // The first request fails and the second succeeds, so two URLs are recorded and the icon
    // exists.
    once.failuresLeft = 1;
    EXPECT_TRUE(engine::fetchGameIcon(plan, L"http://host/icon.ico", once.fetcher(), 10));
    EXPECT_EQ(once.urls.size(), 2u);
    EXPECT_TRUE(utility::ufile::isExist(plan.iconPath));

    ::DeleteFileW(plan.iconPath.c_str());
    FakeFetcher never;
    // More failures are prepared than attempts allowed, so the count of two below comes from the
    // engine's limit and not from the fake running out.
    never.failuresLeft = 5;
    EXPECT_FALSE(engine::fetchGameIcon(plan, L"http://host/icon.ico", never.fetcher(), 10));
    EXPECT_EQ(never.urls.size(), 2u);
    EXPECT_FALSE(utility::ufile::isExist(plan.iconPath));   // no cut icon for the shortcut
}

TEST(EmulatorPictures, PngThatDoesNotDecodeLeavesNoIcon)
{
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.path() + L"\\";
    const engine::GameIconPlan plan = engine::planGameIcon(data, L"Game", L"http://host/icon.png");
    FakeFetcher fetcher;   // writes the URL text: not a PNG
    EXPECT_FALSE(engine::fetchGameIcon(plan, L"http://host/icon.png", fetcher.fetcher(), 10));
    // The download itself succeeded, so the PNG stays; it is the conversion that fails, and it may
    // leave neither an icon nor its temporary file.
    EXPECT_TRUE(utility::ufile::isExist(plan.downloadPath));
    EXPECT_FALSE(utility::ufile::isExist(plan.iconPath));
    EXPECT_FALSE(utility::ufile::isExist(plan.iconPath + L".tmp"));
}


// The stand-in's start-up pictures through the real routes (WinINet, then
// libcurl); a URL that neither route can fetch leaves no file.
TEST(EmulatorPicturesRoutes, StandinPicturesArriveAndUnreachableOnesLeaveNothing)
{
    const std::wstring base = test_support::standinUrl(L"/pictures/");
    ASSERT_FALSE(base.empty());
    testsupport::ScratchFolder folder;
    const std::wstring data = folder.path() + L"\\";
    engine::downloadPictures(data,
                             engine::startupPictures(base + L"192x108/launch_h.jpg", base + L"108x192/launch_v.jpg",
                                                     L"missing://nowhere/wallpaper.jpg"),
                             engine::fetchByWinInet, engine::fetchByCurl);
    std::uint64_t size = 0;
    // The size is filled by the call on the left and compared just when that call succeeded, so a
    // value left from an earlier file cannot pass.
    EXPECT_TRUE(utility::ufile::getFileSize(data + L"launch_1920.jpg", size) && size > 5120);
    EXPECT_TRUE(utility::ufile::getFileSize(data + L"launch_1080.jpg", size) && size > 5120);
    EXPECT_FALSE(utility::ufile::isExist(data + L"wallpaper.jpg"));
}


// A PNG from the stand-in becomes an icon file that PixImage reads back with
// the same pixels.
TEST(EmulatorPicturesRoutes, PngIconBecomesAnIconFile)
{
    const std::wstring url = test_support::standinUrl(L"/pictures/48x48/icon.png");
    ASSERT_FALSE(url.empty());
    testsupport::ScratchFolder folder;
    const engine::GameIconPlan plan = engine::planGameIcon(folder.path() + L"\\", L"Game", url);
    // The URL ends in .png, so the fetch below has to go through the conversion and not just store
    // the download.
    ASSERT_TRUE(plan.fromPng);
    ASSERT_TRUE(engine::fetchGameIcon(plan, url, engine::fetchByWinInet, 10));
    PixImage png;
    // The downloaded PNG is the reference for the pixels, so both files are decoded by the same
    // library.
    ASSERT_TRUE(png.DecodeFromFile(plan.downloadPath.c_str(), 4)) << png.LastError();
    PixImage icon;
    ASSERT_TRUE(icon.DecodeFromFile(plan.iconPath.c_str(), 5)) << icon.LastError();
    ASSERT_EQ(icon.Width(), 48);
    ASSERT_EQ(icon.Height(), 48);
    // A sample is enough: rows 0 to 42 in steps of 7 and columns 0 to 45 in steps of 5 give 70
    // pixels. Red, green and blue are compared, alpha is not.
    for (int y = 0; y < 48; y += 7) {
        for (int x = 0; x < 48; x += 5) {
            const RGBQUAD a = png.ColorAt(x, y, false);
            const RGBQUAD b = icon.ColorAt(x, y, false);
            EXPECT_EQ(a.rgbRed, b.rgbRed);
            EXPECT_EQ(a.rgbGreen, b.rgbGreen);
            EXPECT_EQ(a.rgbBlue, b.rgbBlue);
        }
    }
}

}  // namespace
