#pragma once

namespace SkinUI {

// Punctuation that Chinese typesetting keeps off the start of a line
// (，。、；：？！）」』】》 and the like, with their ASCII forms).
bool IsClosingPunctuation(wchar_t c);
// Punctuation kept off the end of a line (（「『【《 and the like).
bool IsOpeningPunctuation(wchar_t c);

// A line about to end after run[0, kept): the nearest end at or before
// `kept` after which the next line does not begin with closing punctuation
// and this one does not end with opening punctuation. When the run offers
// no such place, `kept` itself. At least 1 whenever `kept` is.
int BreakAwayFromPunctuation(const wchar_t* run, int count, int kept);

}  // namespace SkinUI
