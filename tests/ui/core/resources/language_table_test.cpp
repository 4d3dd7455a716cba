// multi_language.tsv: the text column follows the current language, keys sit
// in column 1 (an empty leading cell keeps its column), and broken tables
// store nothing wrong and never read past their end.
#include "ui/core/manager/ui_manager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using SkinUI::CUIManager;

// Both header rows are needed before any row is accepted. Counting from 0, the key is in column 1
// and the languages take columns 2 to 5, with en_US first.
const char kHeader[] =
    "Code\tlanguage_code\ten_US\tzh_TW\tzh_CN\tja_JP\r\n"
    "Name\tlanguage_name\tEnglish\t\xE7\xB9\x81\xE9\xAB\x94\t\xE7\xAE\x80\xE4\xBD\x93\tJapanese\r\n";

// Passes the size explicitly, so embedded NUL bytes reach the parser as part of the table.
void parse(const std::string& text)
{
    CUIManager::ParseLanguageTable(text.data(), text.size());
}

// Turns the null pointer of an unknown key into a visible marker, which keeps a missing key apart
// from a key stored with an empty text.
std::wstring textOf(const wchar_t* key)
{
    const wchar_t* text = CUIManager::LanguageText(key);
    return text != nullptr ? text : L"<none>";
}

TEST(LanguageTable, TextsComeFromTheCurrentLanguagesColumn)
{
    // The language has to be selected before the table is parsed, because the column is chosen
    // from it. Here zh_CN is column 4, whose UTF-8 bytes must arrive as the two UTF-16 characters
    // expected below.
    CUIManager::SelectLanguage(L"zh_CN", L"zh_CN");
    parse(std::string(kHeader) + "common\tcol_confirm\tOK\tOK-TW\t\xE7\xA1\xAE\xE5\xAE\x9A\tOK-JA\n");
    EXPECT_EQ(textOf(L"col_confirm"), L"\u786e\u5b9a");

    CUIManager::SelectLanguage(L"fr_FR", L"zh_CN");  // not listed: column 2
    parse(std::string(kHeader) + "common\tcol_unlisted\tOK\tOK-TW\tOK-CN\n");
    EXPECT_EQ(textOf(L"col_unlisted"), L"OK");

    CUIManager::SelectLanguage(L"", L"ja_JP");  // the fallback
    EXPECT_EQ(std::wstring(CUIManager::CurrentLanguage().GetData()), L"ja_JP");
}

TEST(LanguageTable, RowsFollowTheTableRules)
{
    CUIManager::SelectLanguage(L"en_US", L"en_US");
    // Long enough to exceed the parser's cell buffer, so the row tests the overflow rule rather
    // than an ordinary text.
    const std::string longCell(3000, 'x');
    parse(std::string(kHeader) +
          "\trow_leading_tab\tleading\n"         // an empty leading cell keeps the columns
          "a\trow_twice\tfirst\n"
          "a\trow_twice\tsecond\n"               // a later row wins
          "a\trow_empty\t\tzh\n"                 // an empty text cell stores an empty text
          "a\trow_short\n"                       // too few cells: skipped
          "\r\n\r\n"                             // blank lines
          "a\trow_trailing_tab\ttext\t\n"
          "a\trow_long\t" + longCell + "\n"      // a cell too long for its buffer reads as empty
          "a\trow_bad_utf8\t\xFF\xFE ok\n"
          "a\trow_last\tlast");                  // no line break at the end
    EXPECT_EQ(textOf(L"row_leading_tab"), L"leading");
    EXPECT_EQ(textOf(L"row_twice"), L"second");
    EXPECT_EQ(textOf(L"row_empty"), L"");
    EXPECT_EQ(textOf(L"row_short"), L"<none>");
    EXPECT_EQ(textOf(L"row_trailing_tab"), L"text");
    EXPECT_EQ(textOf(L"row_long"), L"");
    // Which characters the invalid bytes turn into is left open; the row only has to be stored.
    EXPECT_NE(textOf(L"row_bad_utf8"), L"<none>");
    EXPECT_EQ(textOf(L"row_last"), L"last");
}

TEST(LanguageTable, BrokenTablesStoreNothingWrong)
{
    CUIManager::SelectLanguage(L"en_US", L"en_US");
    // Each table breaks one thing. A NUL byte ends the table: a row after it is not stored, while
    // the row it interrupts keeps the text before it, here "F". A key too long for its buffer
    // reads as empty, so its value is found under the empty key. The UTF-16 row gives its length
    // of 12 explicitly, since its string would otherwise end at the first NUL.
    const struct {
        const char* name;
        std::string text;
        const wchar_t* key;
        const wchar_t* expected;
    } rows[] = {
        {"no second header", "Code\tlanguage_code\ten_US\nx\tbroken_a\tA\n", L"broken_a", L"<none>"},
        {"wrong header label", "Code\tlang\ten_US\nName\tlanguage_name\tE\nx\tbroken_b\tB\n", L"broken_b",
         L"<none>"},
        {"header only", "Code\tlanguage_code\ten_US", L"language_code", L"<none>"},
        {"truncated row", std::string(kHeader) + "x\tbroken_c", L"broken_c", L"<none>"},
        {"NUL in the middle", std::string(kHeader) + "x\tbroken_d\tD\n" + std::string(1, '\0') + "x\tbroken_e\tE\n",
         L"broken_e", L"<none>"},
        {"NUL inside a row", std::string(kHeader) + "x\tbroken_f\tF" + std::string(1, '\0') + "tail\n", L"broken_f",
         L"F"},
        {"UTF-16 bytes", std::string("C\0o\0d\0e\0\t\0l\0", 12) + "anguage_code\n", L"language_code", L"<none>"},
        {"over-long key", std::string(kHeader) + "x\t" + std::string(5000, 'k') + "\tvalue\n", L"", L"value"},
    };
    for (const auto& row : rows) {
        parse(row.text);
        EXPECT_EQ(textOf(row.key), row.expected) << row.name;
    }
}

TEST(LanguageTable, SeededMutationsNeverCrash)
{
    CUIManager::SelectLanguage(L"zh_CN", L"zh_CN");
    const std::string original = std::string(kHeader) +
                                 "common\tm_confirm\tOK\tOK\t\xE7\xA1\xAE\xE5\xAE\x9A\tOK\n"
                                 "\tm_cancel\tCancel\tC\tC\tC\r\n";
    // A fixed seed repeats the same mutations on every run, so a failure can be reproduced.
    std::mt19937 rng(12);
    for (int i = 0; i < 3000; ++i) {
        std::string text = original;
        // Up to three changes are applied on top of each other: a byte overwritten, the tail cut
        // off, a byte inserted or a byte removed.
        for (int k = 0; k < 3; ++k) {
            const size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0: text[at] = static_cast<char>(rng()); break;
            case 1: text.resize(at); break;
            // The five candidates are the bytes that matter to the parser: tab, both line break
            // characters, NUL, and 0xE7, which opens a three-byte UTF-8 sequence.
            case 2: text.insert(at, 1, "\t\r\n\0\xE7"[rng() % 5]); break;
            default: text.erase(at, 1); break;
            }
            // An empty text must end the loop, because the next round would take a remainder by a
            // size of 0.
            if (text.empty()) {
                break;
            }
        }
        // An exact-size copy on the heap, so that a read past its end would
        // be caught.
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::copy(text.begin(), text.end(), exact.get());
        CUIManager::ParseLanguageTable(exact.get(), text.size());
    }
    // After all the damaged input an intact table must still load. The m_cancel row begins with a
    // tab, so its zh_CN cell is again column 4.
    parse(original);
    EXPECT_EQ(textOf(L"m_cancel"), L"C");
}

TEST(LanguageTable, AtTextsResolveThroughTheTable)
{
    CUIManager::SetLanguageText(L"confirm", L"Confirm it");
    // Only a text that starts with @ and names a known key is replaced. A lone @, an unknown key,
    // and "confirm" without the @ come back unchanged, although that last key exists.
    const struct {
        const wchar_t* text;
        const wchar_t* resolved;
    } rows[] = {
        {L"@confirm", L"Confirm it"},
        {L"@", L"@"},
        {L"@no_such_key", L"@no_such_key"},
        {L"confirm", L"confirm"},
        {L"", L""},
    };
    for (const auto& row : rows) {
        SkinUI::CUIString text = row.text;
        CUIManager::ResolveLanguageText(text);
        EXPECT_EQ(std::wstring(text.GetData()), row.resolved);
    }
}

}  // namespace
