// CUIManager's language table: multi_language.tsv and the "@key" texts.
#include "ui/core/manager/ui_manager.h"

#include "ui/core/resources/language_table_parser.h"
#include "ui/core/resources/process_resources.h"
#include "utility/files/file_open.h"

#include <memory>
#include <new>

namespace SkinUI {
namespace {

constexpr DWORD kLargestLanguageFile = 4194304;
// Fewer bytes than this from the skin cannot hold the two header rows.
constexpr DWORD kSmallestArchivedLanguageFile = 11;

constexpr int kKeyColumn = 1;
constexpr int kDefaultTextColumn = 2;

bool headerReads(const std::vector<CUIString>& cells, const wchar_t* label)
{
    // The label sits in the second column, where later rows hold their keys. The size test must
    // come first, as a line may have a single cell.
    return cells.size() >= 2 && cells[kKeyColumn] == label;
}

size_t textColumnFor(const std::vector<CUIString>& codes, const CUIString& language)
{
    // The first matching header cell wins. Without a match the result is column 2, even when the
    // header is shorter; ParseLanguageTable then skips the rows that do not reach it.
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == language.GetData()) {
            return i;
        }
    }
    return kDefaultTextColumn;
}

}  // namespace

void CUIManager::LoadLanguageTable(const wchar_t* fileName)
{
    if (fileName == nullptr || fileName[0] == L'\0') {
        return;
    }
    // ModuleDirectory works from the stored instance, so SetModuleInstance has to run before this.
    const CUIString besideProgram = ModuleDirectory() + fileName;
    const DWORD attributes = ::GetFileAttributesW(besideProgram.GetData());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // This file replaces the skin's copy; an empty or oversized one loads
        // no table at all.
        std::uint32_t size = 0;
        utility::ScopedFileHandle file = utility::ufile::openForSharedRead(besideProgram.GetData(), size);
        if (!file || size == 0 || size > kLargestLanguageFile) {
            return;
        }
        std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
        DWORD read = 0;
        // A short read counts as a failure, so a table cut off in the middle is not parsed.
        if (text && ::ReadFile(file.get(), text.get(), size, &read, nullptr) && read == size) {
            ParseLanguageTable(text.get(), size);
        }
        return;
    }
    DWORD size = 0;
    std::unique_ptr<BYTE[]> text(ReadResourceFile(fileName, &size));
    if (text && size >= kSmallestArchivedLanguageFile) {
        ParseLanguageTable(reinterpret_cast<const char*>(text.get()), size);
    }
}

void CUIManager::ParseLanguageTable(const char* utf8, size_t length)
{
    if (utf8 == nullptr) {
        return;
    }
    LanguageTableReader reader(utf8, length);
    std::vector<CUIString> codes;
    std::vector<CUIString> names;
    // Both header rows are checked before any shared state changes, so a rejected file leaves the
    // earlier table and headers as they were.
    if (!reader.SplitLanguageLine(codes) || !reader.SplitLanguageLine(names) ||
        !headerReads(codes, L"language_code") || !headerReads(names, L"language_name")) {
        return;
    }
    UIProcessResources& resources = ProcessResources();
    // The language is looked up once per load. SelectLanguage must therefore come first; calling
    // it later does not change the texts already stored.
    const size_t textColumn = textColumnFor(codes, resources.currentLanguage);
    resources.languageHeaderCodes = codes;
    resources.languageHeaderNames = names;
    std::vector<CUIString> cells;
    while (reader.SplitLanguageLine(cells)) {
        // Both tests are needed: a language found in column 0 would let a one-cell row through
        // without a key. Rows add to the existing table, and a repeated key takes the last text.
        if (cells.size() > textColumn && cells.size() > static_cast<size_t>(kKeyColumn)) {
            SetLanguageText(cells[kKeyColumn].GetData(), cells[textColumn].GetData());
        }
    }
}

const wchar_t* CUIManager::LanguageText(const wchar_t* key)
{
    if (key == nullptr) {
        return nullptr;
    }
    const auto& table = ProcessResources().languageTable;
    const auto found = table.find(CUIString(key));
    // Null means an unknown key, while a key stored with no text gives an empty string. The
    // pointer comes from the table's own entry, so do not hold it across changes to that entry.
    return found == table.end() ? nullptr : found->second.GetData();
}

void CUIManager::SetLanguageText(const wchar_t* key, const wchar_t* text)
{
    if (key == nullptr) {
        return;
    }
    ProcessResources().languageTable[CUIString(key)] = text != nullptr ? text : L"";
}

void CUIManager::ResolveLanguageText(CUIString& text)
{
    // A lone "@" stays as it is. "@ok" looks up "ok", and if that key is unknown the text keeps
    // its "@".
    if (text.Length() <= 1 || text.CharAt(0) != L'@') {
        return;
    }
    if (const wchar_t* resolved = LanguageText(text.GetData() + 1)) {
        text = resolved;
    }
}

}  // namespace SkinUI
