/*
 * Feeds XML text to engine::loadLanguageBundle and compares the resulting table of ids and texts.
 * Strings without an id or a text are dropped and a repeated id keeps its last text, while
 * malformed or truncated input makes the load fail.
 */
#include "downloader/engine/install/language_bundle.h"

#include "tests/utility/support/language_bundle_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageBundle, KeepsStringsWithIdAndTextLaterIdsWinning)
{
    engine::LanguageTable table;
    ASSERT_TRUE(engine::loadLanguageBundle(testing_support::languageBundleDocument(), table));
    EXPECT_EQ(table, testing_support::languageBundleExpectedTable());
}

TEST(LanguageBundle, SmallCases)
{
    struct Row {
        const wchar_t* xml;
        bool ok;
        engine::LanguageTable expected;
    };
    const Row rows[] = {
        {L"<StringBundle ver=\"1\"><String id=\"a\">one</String><String id=\"a\">two</String></StringBundle>", true,
         {{L"a", L"two"}}},
        {L"<StringBundle><String id=\"\">x</String><String id=\"b\"></String><Other id=\"c\">y</Other></StringBundle>",
         true, {}},
        {L"<Anything><String id=\"k\">v</String></Anything>", true, {{L"k", L"v"}}},
        {L"<StringBundle><String id=\"a\">cut", false, {}},
        {L"", false, {}},
        {L"not xml at all", false, {}},
    };
    for (const Row& row : rows) {
        engine::LanguageTable table;
        EXPECT_EQ(engine::loadLanguageBundle(row.xml, table), row.ok) << row.xml;
        EXPECT_EQ(table, row.expected) << row.xml;
    }
}

TEST(LanguageBundle, EveryPrefixOfABrokenDocumentLeavesTheTableAlone)
{
    const std::wstring& document = testing_support::languageBundleDocument();
    // The bound is the root's end, so each prefix is still unclosed and must fail. The step of 7
    // samples the lengths 0, 7, 14 and so on.
    for (size_t length = 0; length < testing_support::languageBundleRootEnd(); length += 7) {
        // The preset entry shows that a failed load neither clears the table nor adds to it.
        engine::LanguageTable table = {{L"kept", L"value"}};
        EXPECT_FALSE(engine::loadLanguageBundle(document.substr(0, length), table)) << length;
        EXPECT_EQ(table, (engine::LanguageTable{{L"kept", L"value"}}));
    }
}

}  // namespace
