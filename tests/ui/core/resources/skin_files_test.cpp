// The skin file map and the lookup order of every file the framework reads:
// a path with a drive letter from disk, otherwise the resource folder on disk
// first, then the skin archive's files under the name with '\\' as '/'.
#include "ui/core/manager/ui_manager.h"

#include "support/skin_archive_fixtures.h"
#include "ui/core/archive/archive_result.h"
#include "ui/core/resources/skin_archive_store.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using SkinUI::CUIManager;
using skin_test::Bytes;

// The process id and tick count keep runs from sharing a folder. The path is returned without a
// trailing separator, so callers add their own.
std::wstring temporaryFolder()
{
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    const std::wstring folder =
        std::wstring(base) + L"skin_files_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
        std::to_wstring(::GetTickCount());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Binary mode keeps the bytes and size exactly as given, and an existing file is replaced. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const std::wstring& path, const std::string& content)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

// Takes ownership of the returned array and frees it. The marker "<missing>" stands for a null
// result.
std::string readResource(const wchar_t* name)
{
    // Starts at a value no caller expects, so the check below proves that a failed read really
    // writes 0.
    DWORD size = 12345;
    std::unique_ptr<BYTE[]> bytes(CUIManager::ReadResourceFile(name, &size));
    if (!bytes) {
        EXPECT_EQ(size, 0u) << "a missing file has size 0";
        return "<missing>";
    }
    // Built from the reported size, not up to a terminator, so binary files compare in full.
    return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

void storeText(const wchar_t* path, const std::string& text)
{
    CUIManager::StoreSkinFile(path, reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<DWORD>(text.size()));
}

TEST(SkinFiles, WithoutAResourceFolderNamesAreFoundInTheMapWithSlashes)
{
    // A folder that does not exist is not accepted: the setting stays empty and lookups go
    // straight to the map.
    CUIManager::SetResourceFolder(L"Z:\\no\\such\\folder");
    EXPECT_TRUE(CUIManager::ResourceFolder().IsEmptyText());
    storeText(L"common/a.png", "from the archive");
    EXPECT_EQ(readResource(L"common\\a.png"), "from the archive");
    EXPECT_EQ(readResource(L"common/a.png"), "from the archive");
    EXPECT_EQ(readResource(L"Common\\A.png"), "<missing>");  // keys compare exactly
    EXPECT_EQ(readResource(L"common\\b.png"), "<missing>");
    // Storing under an existing name replaces the earlier content.
    storeText(L"common/a.png", "replaced");
    EXPECT_EQ(readResource(L"common\\a.png"), "replaced");
}

TEST(SkinFiles, AFileInTheResourceFolderWinsUnlessItIsEmpty)
{
    const std::wstring folder = temporaryFolder();
    ::CreateDirectoryW((folder + L"\\layouts").c_str(), nullptr);
    writeFile(folder + L"\\layouts\\main.xml", "from disk");
    // A file of 0 bytes on disk does not count as found, so the lookup goes on to the archived
    // copy stored below.
    writeFile(folder + L"\\layouts\\empty.xml", "");
    storeText(L"layouts/main.xml", "from the archive");
    storeText(L"layouts/empty.xml", "archived copy");

    CUIManager::SetResourceFolder(folder.c_str());
    // A missing separator is appended, so a resource name can be joined to the folder directly.
    EXPECT_EQ(std::wstring(CUIManager::ResourceFolder().GetData()), folder + L"\\");
    EXPECT_EQ(readResource(L"layouts\\main.xml"), "from disk");
    EXPECT_EQ(readResource(L"layouts\\empty.xml"), "archived copy");

    // A drive-letter path is read from disk as it is.
    EXPECT_EQ(readResource((folder + L"\\layouts\\main.xml").c_str()), "from disk");

    // A folder given with its separator keeps it and is still found.
    CUIManager::SetResourceFolder((folder + L"/").c_str());
    EXPECT_EQ(std::wstring(CUIManager::ResourceFolder().GetData()), folder + L"/");
    EXPECT_EQ(readResource(L"layouts\\main.xml"), "from disk");

    ::DeleteFileW((folder + L"\\layouts\\main.xml").c_str());
    ::DeleteFileW((folder + L"\\layouts\\empty.xml").c_str());
    ::RemoveDirectoryW((folder + L"\\layouts").c_str());
    ::RemoveDirectoryW(folder.c_str());
    // The folder is shared by the whole process and has just been deleted, so it is cleared for
    // the tests that follow.
    CUIManager::SetResourceFolder(L"");
}

TEST(SkinFiles, AnArchiveIsStoredWholeWithItsOwnPaths)
{
    // With no folder on disk in play, whatever is read below can only come from the stored
    // archive.
    CUIManager::SetResourceFolder(L"");
    const Bytes archive = skin_test::readWholeFile(skin_test::archivePath(L"small"));
    ASSERT_TRUE(SkinUI::StoreSkinArchive(archive.data(), archive.size()));
    // Each pair holds the path inside the archive and the path of the same file on disk, whose
    // bytes serve as the expected content.
    for (const auto& file : skin_test::treeFilesWithData(L"small")) {
        const Bytes expected = skin_test::readWholeFile(file.second);
        EXPECT_EQ(readResource(file.first.c_str()), std::string(expected.begin(), expected.end()));
    }
    EXPECT_EQ(readResource(L"skin\\empty.txt"), "<missing>");  // empty files are not stored
}

TEST(SkinFiles, AnArchiveThatFailsHalfwayLeavesNothingOfItself)
{
    CUIManager::SetResourceFolder(L"");
    Bytes broken = skin_test::readWholeFile(skin_test::archivePath(L"copy"));
    // A byte of the packed data changed 30% into it: the files before that
    // point arrive, the damaged one fails its CRC.
    broken[32 + (broken.size() - 32) * 3 / 10] ^= 0x55;
    // Extracting the damaged archive separately shows which files arrive before the error. If
    // there were none, the loop at the end would check nothing and pass.
    const skin_test::Extraction partial = skin_test::extractRecorded(broken);
    ASSERT_EQ(partial.result, SkinUI::kArchiveCrcError);
    ASSERT_FALSE(partial.files.empty()) << "the fixture must fail after delivering files";

    EXPECT_FALSE(SkinUI::StoreSkinArchive(broken.data(), broken.size()));
    // These files were unpacked correctly before the failure, and even so none may be left in the
    // map: an archive is stored whole or not at all.
    for (const auto& file : partial.files) {
        EXPECT_EQ(readResource(file.path.c_str()), "<missing>");
    }
}

TEST(SkinFiles, AnArchiveWhoseFolderHasNoFilesIsRefused)
{
    const Bytes archive = skin_test::folderWithoutFileTable();
    // Pins the size of the built archive, so that the refusal is tested on the intended bytes.
    ASSERT_EQ(archive.size(), 82u);
    EXPECT_FALSE(SkinUI::StoreSkinArchive(archive.data(), archive.size()));
}

TEST(SkinFiles, AModuleWithoutTheSkinResourceLoadsNoSkin)
{
    // The test program itself acts as the module, and it has no skin resource under the id asked
    // for below.
    CUIManager::SetModuleInstance(::GetModuleHandleW(nullptr));
    EXPECT_FALSE(CUIManager::LoadSkinArchive(SkinUI::CUIStringOrId(129), L"no_such_language_file.tsv"));
}

TEST(ModuleSettings, DirectoryIsTheModulesFolderAndVersionIsRead)
{
    CUIManager::SetModuleInstance(::GetModuleHandleW(nullptr));
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring expected = path;
    // Keeps everything up to and including the last backslash: C:\bin\t.exe becomes C:\bin\.
    expected.erase(expected.rfind(L'\\') + 1);
    EXPECT_EQ(std::wstring(CUIManager::ModuleDirectory().GetData()), expected);
    // Only the module instance was set, and resources must then come from that same module.
    EXPECT_EQ(CUIManager::ResourceModule(), CUIManager::ModuleInstance());
    EXPECT_GE(CUIManager::WindowsMajorVersion(), 5);
}

// multi_language.tsv beside the program replaces the archive's copy; one of 0
// bytes or above 4 MiB loads no table at all.
class LanguageFileBesideProgram : public ::testing::Test {
protected:
    // The module instance comes first because ModuleDirectory is derived from it, and en_US is the
    // one language column in the tables built here. The process id in the name keeps parallel runs
    // from touching each other's file.
    void SetUp() override
    {
        CUIManager::SetModuleInstance(::GetModuleHandleW(nullptr));
        CUIManager::SelectLanguage(L"en_US", L"en_US");
        name_ = L"lang_" + std::to_wstring(::GetCurrentProcessId()) + L".tsv";
        path_ = std::wstring(CUIManager::ModuleDirectory().GetData()) + name_;
    }
    // In the test that writes no file this call simply fails, with no effect on the result.
    void TearDown() override { ::DeleteFileW(path_.c_str()); }

    // Builds the smallest table that loads: both header rows and one row with the key in column 1
    // and its text in column 2.
    static std::string table(const char* key, const char* text)
    {
        return std::string("Code\tlanguage_code\ten_US\nName\tlanguage_name\tEnglish\nx\t") + key + "\t" + text + "\n";
    }

    // The bare name is both the argument of the loader and the key in the skin file map; path_ is
    // the same name in the program's folder.
    std::wstring name_;
    std::wstring path_;
};

TEST_F(LanguageFileBesideProgram, ReplacesTheArchivedCopy)
{
    writeFile(path_, table("beside_key", "beside"));
    // The two copies use different keys, which shows that the file on disk replaces the archived
    // table and is not merged with it.
    storeText(name_.c_str(), table("archived_key", "archived"));
    CUIManager::LoadLanguageTable(name_.c_str());
    EXPECT_STREQ(CUIManager::LanguageText(L"beside_key"), L"beside");
    EXPECT_EQ(CUIManager::LanguageText(L"archived_key"), nullptr);
}

TEST_F(LanguageFileBesideProgram, EmptyOrOversizedLoadsNothing)
{
    // A valid archived copy is on offer throughout, so the null result for its key proves that an
    // unusable file on disk does not fall back to it.
    storeText(name_.c_str(), table("fallback_key", "archived"));
    writeFile(path_, "");
    CUIManager::LoadLanguageTable(name_.c_str());
    // The table itself is valid and the 4194304 line breaks are only blank lines, so the size
    // alone, just above 4 MiB, can be the reason for refusing it.
    writeFile(path_, table("oversized_key", "big") + std::string(4194304, '\n'));
    CUIManager::LoadLanguageTable(name_.c_str());
    EXPECT_EQ(CUIManager::LanguageText(L"fallback_key"), nullptr);
    EXPECT_EQ(CUIManager::LanguageText(L"oversized_key"), nullptr);
}

TEST_F(LanguageFileBesideProgram, WithoutItTheArchivedCopyLoadsWhenLongEnough)
{
    // SetUp only chooses the path and writes nothing, so no file lies beside the program and the
    // loader has to turn to the map.
    storeText(name_.c_str(), table("archived_only", "from the skin"));
    CUIManager::LoadLanguageTable(name_.c_str());
    EXPECT_STREQ(CUIManager::LanguageText(L"archived_only"), L"from the skin");
}

}  // namespace
