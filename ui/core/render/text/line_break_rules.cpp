/*
 * Decides where a line may end beside punctuation, by looking characters up in two fixed sets and
 * stepping back from the proposed end.
 */
#include "ui/core/render/text/line_break_rules.h"

#include <cwchar>

namespace SkinUI {
namespace {

constexpr wchar_t kClosing[] = L"\uFF0C\u3002\u3001\uFF1B\uFF1A\uFF1F\uFF01\uFF09\u300D\u300F\u3011\u300B"
                               L"\u201D\u2019\u3009\u3015\uFF0E\u2026,.;:?!)]}";
constexpr wchar_t kOpening[] = L"\uFF08\u300C\u300E\u3010\u300A\u201C\u2018\u3008\u3014([{";

// The zero test is needed because wcschr also finds the terminator of the set.
bool IsOneOf(wchar_t c, const wchar_t* set) { return c != L'\0' && std::wcschr(set, c) != nullptr; }

}  // namespace

bool IsClosingPunctuation(wchar_t c) { return IsOneOf(c, kClosing); }

bool IsOpeningPunctuation(wchar_t c) { return IsOneOf(c, kOpening); }

int BreakAwayFromPunctuation(const wchar_t* run, int count, int kept)
{
    // For "ab,c" with kept 2 the comma would start the next line, so the result is 1. At end ==
    // count the following character is unknown and is not tested.
    for (int end = kept; end >= 1; --end) {
        const bool nextBeginsClosed = end < count && IsClosingPunctuation(run[end]);
        if (!nextBeginsClosed && !IsOpeningPunctuation(run[end - 1])) {
            return end;
        }
    }
    return kept;
}

}  // namespace SkinUI
