#pragma once

#include <string>

// Texts from the server that go into the emulator's start arguments. The
// arguments are one raw command line of "key=value" pairs joined by '|' and
// ';', so a value must not carry those separators, '=', quotation marks or
// control characters; URLs and ids have stricter forms.
namespace progress {

// An http or https URL of at most kMaxUrlChars printable ASCII characters,
// without blanks, quotation marks, '|' or ';'.
bool isSafeArgumentUrl(const std::wstring& url);
constexpr size_t kMaxUrlChars = 2048;

// Decimal digits only, at most 20 of them.
bool isSafeGameId(const std::wstring& gameId);

// A display text (game name, apk-file text) with every separator, quotation
// mark and control character replaced by '_'; at most kMaxDisplayChars kept.
std::wstring argumentDisplayText(const std::wstring& text);
constexpr size_t kMaxDisplayChars = 100;

}  // namespace progress
