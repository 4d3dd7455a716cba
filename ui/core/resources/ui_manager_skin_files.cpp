// CUIManager's skin file map: the archive from the resources and the lookup
// order of every file the framework reads (disk first, then the archive).
#include "ui/core/manager/ui_manager.h"

#include "ui/core/archive/archive_extractor.h"
#include "ui/core/resources/process_resources.h"
#include "ui/core/resources/skin_archive_store.h"
#include "utility/files/file_open.h"

#include <new>

namespace SkinUI {
namespace {

const wchar_t kSkinResourceType[] = L"ZIPRES";

// The whole file, or null when it is missing, empty or not read whole.
BYTE* readDiskFile(const CUIString& path, DWORD* size)
{
    std::uint32_t fileSize = 0;
    utility::ScopedFileHandle file = utility::ufile::openForSharedRead(path.GetData(), fileSize);
    if (!file || fileSize == 0) {
        return nullptr;
    }
    BYTE* bytes = new (std::nothrow) BYTE[fileSize];
    DWORD read = 0;
    // A short read is discarded like a failed one, and *size is written only on success.
    if (bytes == nullptr || !::ReadFile(file.get(), bytes, fileSize, &read, nullptr) || read != fileSize) {
        delete[] bytes;
        return nullptr;
    }
    *size = fileSize;
    return bytes;
}

BYTE* readSkinFile(const wchar_t* fileName, DWORD* size)
{
    CUIString key = fileName;
    // Archive paths are looked up with forward slashes, so "img\a.png" finds "img/a.png". The
    // stored keys are not converted.
    key.Replace(L"\\", L"/");
    const SkinFileMap& files = ProcessResources().skinFiles;
    const auto found = files.find(key);
    if (found == files.end()) {
        return nullptr;
    }
    // The result is a copy that the caller must release with delete[]. An empty archived file
    // gives a non-null buffer with size 0, whereas readDiskFile returns null for an empty file.
    BYTE* bytes = new (std::nothrow) BYTE[found->second.size() + 1];
    if (bytes == nullptr) {
        return nullptr;
    }
    std::copy(found->second.begin(), found->second.end(), bytes);
    *size = static_cast<DWORD>(found->second.size());
    return bytes;
}

// The extractor's file callback.
void storeExtractedFile(const wchar_t* archivePath, const unsigned char* bytes, int size)
{
    CUIManager::StoreSkinFile(archivePath, bytes, static_cast<DWORD>(size));
}

}  // namespace

bool StoreSkinArchive(const void* bytes, size_t size)
{
    UIProcessResources& resources = ProcessResources();
    SkinFileMap staging;
    // The extractor's callback carries no context, so the staging map is passed through this
    // shared pointer, which StoreSkinFile follows. It must point back to skinFiles before this
    // function returns, because staging is a local.
    resources.skinFileTarget = &staging;
    const int result = ExtractArchiveFromMemory(bytes, size, storeExtractedFile);
    resources.skinFileTarget = &resources.skinFiles;
    if (result != 0) {
        // Half a skin draws half a window: keep none of it.
        return false;
    }
    // Files with the same path are replaced; entries from earlier archives under other paths stay.
    for (auto& file : staging) {
        resources.skinFiles[file.first] = std::move(file.second);
    }
    return true;
}

bool CUIManager::LoadSkinArchive(CUIStringOrId resource, const wchar_t* languageFileName)
{
    bool loaded = false;
    HINSTANCE module = ResourceModule();
    HRSRC found = ::FindResourceW(module, resource.GetValue(), kSkinResourceType);
    HGLOBAL handle = found != nullptr ? ::LoadResource(module, found) : nullptr;
    const DWORD size = found != nullptr ? ::SizeofResource(module, found) : 0;
    const void* bytes = handle != nullptr ? ::LockResource(handle) : nullptr;
    // A missing resource ends here with null bytes and size 0, so each failed step above leads to
    // the same result.
    if (bytes != nullptr && size != 0) {
        loaded = StoreSkinArchive(bytes, size);
    }
    // This comes after the archive because the table may be read from the skin file map. It runs
    // even when the archive failed, and its outcome does not affect the return value.
    LoadLanguageTable(languageFileName);
    return loaded;
}

BYTE* CUIManager::ReadResourceFile(const wchar_t* fileName, DWORD* size)
{
    *size = 0;
    if (fileName == nullptr || fileName[0] == L'\0') {
        return nullptr;
    }
    const CUIString& folder = ProcessResources().resourceFolder;
    // Reading the second character is valid because the name is not empty; for a one-character
    // name it is the terminator.
    const bool hasDrive = fileName[1] == L':';
    if (hasDrive || !folder.IsEmptyText()) {
        // With folder C:\skin\, "bg.png" is tried as C:\skin\bg.png first. A name with a drive
        // ignores the folder. If the disk file is missing, empty or unreadable, the original name
        // is looked up in the skin file map. Either way the caller owns the returned array.
        CUIString path = hasDrive ? CUIString(fileName) : folder + fileName;
        if (BYTE* bytes = readDiskFile(path, size)) {
            return bytes;
        }
    }
    return readSkinFile(fileName, size);
}

void CUIManager::StoreSkinFile(const wchar_t* archivePath, const BYTE* bytes, DWORD size)
{
    // Null bytes are accepted with size 0, which stores an empty file.
    if (archivePath == nullptr || (bytes == nullptr && size != 0)) {
        return;
    }
    SkinFileMap& files = *ProcessResources().skinFileTarget;
    try {
        // Indexing creates the entry before assign can run out of memory, so the handler has to
        // erase it or an empty file would remain.
        files[CUIString(archivePath)].assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        files.erase(CUIString(archivePath));  // a missing file, as the readers expect
    }
}

}  // namespace SkinUI
