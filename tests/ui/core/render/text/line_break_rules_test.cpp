/*
 * Runs a table of text runs through BreakAwayFromPunctuation, which moves a line end so that
 * closing marks do not begin the next line and opening marks do not end this one.
 */
#include "ui/core/render/text/line_break_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/utility/support/param_row_name.h"

namespace {

// Both positions count characters from the start of the run; the character at that index begins
// the next line.
struct BreakCase {
    const char* label;
    const wchar_t* run;
    int kept;      // where the line would end by width alone
    int expected;  // where it ends
};

class LineBreakRules : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakRules, KeepsPunctuationOffTheWrongEndOfALine)
{
    const BreakCase& row = GetParam();
    const int count = static_cast<int>(std::wcslen(row.run));
    EXPECT_EQ(SkinUI::BreakAwayFromPunctuation(row.run, count, row.kept), row.expected) << row.label;
}

// With two closing marks, a break at 3 would put the comma first and one at 2 the closing bracket,
// so it goes back to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakRules,
    ::testing::Values(
        BreakCase{"between two ideographs", L"\u78C1\u76D8\u7A7A\u95F4", 2, 2},
        BreakCase{"a full-width comma would begin the line", L"\u4E0D\u8DB3\uFF0C\u4F1A", 2, 1},
        BreakCase{"a full stop would begin the line", L"\u5B57\u5417\u3002\u597D", 2, 1},
        BreakCase{"two closing marks would begin the line", L"\u5B57\u5B57\u300B\uFF0C\u5B57", 3, 1},
        BreakCase{"a closing quote would begin the line", L"\u5E2E\u52A9\u201D\u6309", 2, 1},
        BreakCase{"an ASCII comma would begin the line", L"ab,cd", 2, 1},
        BreakCase{"the line would end on an opening bracket", L"\u5B57\u3010\u5B57\u5B57", 2, 1},
        BreakCase{"the line would end on an opening quote", L"\u70B9\u51FB\u201C\u67E5", 3, 2},
        BreakCase{"an ASCII opening bracket ends the line", L"ab(cd", 3, 2},
        BreakCase{"nowhere better: the width's break stays", L"\uFF0C\uFF0C\uFF0C", 1, 1},
        BreakCase{"the run's end is no line start", L"\u5B57\u5B57", 2, 2}),
    testing_support::rowIndexName<BreakCase>);

}  // namespace
