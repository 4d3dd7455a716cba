// What the installer executable carries: its manifest (administrator rights,
// DPI awareness, common controls version 6), icon 108 at the system's sizes
// and the skin archive as "ZIPRES" 129, which the start-up loads.
#include <gtest/gtest.h>

#include <string>

#include "downloader/app/program/application/hx_downloader_impl.h"
#include "downloader/app/program/startup/installer_startup.h"
#include "tests/utility/support/scratch_folder.h"
#include "ui/core/manager/ui_manager.h"

namespace {

// Reads the built installer executable as data and checks the resources inside it, then starts the
// skin framework from that same module. SetUp maps the file for each test; the manifest and skin
// tests copy their bytes out through resourceBytes, which gives an empty string for a resource
// that is not there, while the icon test loads each size as a real icon and reads its pixels back
// through GDI.
class InstallerResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mapped as data, the installer's code does not run, so the test needs none of the rights
        // its manifest asks for.
        module = LoadLibraryExW(VANTOR_INSTALLER_EXE_W, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(nullptr, module) << GetLastError();
    }
    // The module stays loaded: the framework may keep pointers into it.

    std::string resourceBytes(const wchar_t* type, const wchar_t* name) const
    {
        HRSRC found = FindResourceW(module, name, type);
        if (found == nullptr) {
            return {};
        }
        const DWORD size = SizeofResource(module, found);
        // LockResource points into the mapped module and leaves nothing to free. The string is
        // built with the size because an archive holds zero bytes.
        const void* bytes = LockResource(LoadResource(module, found));
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), size) : std::string();
    }

    HMODULE module = nullptr;
};

TEST_F(InstallerResourcesTest, ManifestAsksForAdministratorRightsDpiAwarenessAndCommonControlsSix)
{
    // Type 24 is RT_MANIFEST, and 1 is the name under which an executable carries its process
    // manifest.
    const std::string manifest = resourceBytes(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(std::string::npos, manifest.find("level=\"requireAdministrator\""));
    // The tag is left open in the search because attributes may follow its name; the value is
    // matched with the closing tag.
    EXPECT_NE(std::string::npos, manifest.find("<dpiAware"));
    EXPECT_NE(std::string::npos, manifest.find(">true</dpiAware>"));
    EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    // Windows 8 and later must report 6.2 to the version checks.
    EXPECT_EQ(std::string::npos, manifest.find("supportedOS"));
}

TEST_F(InstallerResourcesTest, SkinArchiveIsTheBuiltArchive)
{
    const std::string embedded = resourceBytes(L"ZIPRES", MAKEINTRESOURCEW(installer::kSkinResourceId));
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(testsupport::readFileBytes(VANTOR_SKIN_ARCHIVE_W), embedded);
}

struct PixelCheck {
    int x;
    int y;
    bool opaque;
};

TEST_F(InstallerResourcesTest, IconHasEverySystemSizeTransparentCornersAndAnOpaqueBody)
{
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(HXDownloaderImpl::kMainIconId), IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        EXPECT_EQ(size, bitmap.bmHeight);
        // Its pixels with their alpha, top-down.
        BITMAPINFO header = {};
        header.bmiHeader.biSize = sizeof(header.bmiHeader);
        header.bmiHeader.biWidth = size;
        // A negative height asks for top-down rows, so y = 0 is the icon's top row.
        header.bmiHeader.biHeight = -size;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        std::string pixels(static_cast<std::size_t>(size) * size * 4, '\0');
        HDC dc = GetDC(nullptr);
        ASSERT_EQ(size, GetDIBits(dc, info.hbmColor, 0, size, &pixels[0], &header, DIB_RGB_COLORS));
        ReleaseDC(nullptr, dc);
        // A pixel is stored as blue, green, red, alpha. At size 16 the body pixel below is x = 3,
        // y = 8: it starts at byte (8 * 16 + 3) * 4 = 524 and its alpha is byte 527. Without the
        // unsigned cast a full alpha could read as -1.
        const auto alpha = [&](int x, int y) { return static_cast<unsigned char>(pixels[(y * size + x) * 4 + 3]); };
        const auto blue = [&](int x, int y) { return static_cast<unsigned char>(pixels[(y * size + x) * 4]); };
        const auto red = [&](int x, int y) { return static_cast<unsigned char>(pixels[(y * size + x) * 4 + 2]); };
        EXPECT_EQ(0, alpha(0, 0)) << size;
        EXPECT_EQ(0, alpha(size - 1, size - 1)) << size;
        // The rounded square's body, left of the letter: opaque, blue over red.
        const int x = size / 8 + 1;
        const int y = size / 2;
        EXPECT_EQ(255, alpha(x, y)) << size;
        EXPECT_GT(blue(x, y), red(x, y)) << size;
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete apart from
        // the icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_F(InstallerResourcesTest, StartUpLoadsTheEmbeddedSkinInChinese)
{
    installer::initSkinFramework(module, false);
    EXPECT_STREQ(L"zh_CN", SkinUI::CUIManager::CurrentLanguage().GetData());
    const wchar_t* help = SkinUI::CUIManager::LanguageText(L"view_help");
    ASSERT_NE(nullptr, help);
    EXPECT_STREQ(L"查看帮助", help);
    DWORD size = 0;
    BYTE* layout = SkinUI::CUIManager::ReadResourceFile(L"mainframe.xml", &size);
    EXPECT_NE(nullptr, layout);
    EXPECT_GT(size, 0u);
    delete[] layout;
    // The framework's module is process-wide, so later tests in this process get the test
    // program's own module again.
    SkinUI::CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
}

}  // namespace
