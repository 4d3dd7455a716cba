/*
 * Checks or cleans single values before they are joined into the emulator's argument line. URLs
 * and ids are refused as a whole when one character is wrong, whereas display texts are repaired,
 * since a changed name does no harm there.
 */
#include "downloader/app/main/progress/launch_argument_checks.h"

#include <cwchar>

namespace progress {
namespace {

constexpr size_t kMaxGameIdChars = 20;

bool startsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

bool isSeparatorOrQuote(wchar_t c)
{
    return c == L'|' || c == L';' || c == L'=' || c == L'"' || c == L'\'' || c == L'`';
}

bool isControl(wchar_t c)
{
    // Covers both control ranges, DEL, and the Unicode line and paragraph separators.
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

}  // namespace

bool isSafeArgumentUrl(const std::wstring& url)
{
    if (url.size() > kMaxUrlChars) {
        return false;
    }
    const bool http = startsWith(url, L"http://");
    const bool https = startsWith(url, L"https://");
    if (!http && !https) {
        return false;
    }
    // 8 and 7 are the prefix lengths: a bare scheme is refused.
    if (url.size() == (https ? 8u : 7u)) {
        return false;
    }
    for (const wchar_t c : url) {
        if (c <= 0x20 || c >= 0x7f || c == L'"' || c == L'|' || c == L';' || c == L'\'' || c == L'`' ||
            c == L'<' || c == L'>' || c == L'\\') {
            return false;
        }
    }
    return true;
}

bool isSafeGameId(const std::wstring& gameId)
{
    if (gameId.empty() || gameId.size() > kMaxGameIdChars) {
        return false;
    }
    for (const wchar_t c : gameId) {
        if (c < L'0' || c > L'9') {
            return false;
        }
    }
    return true;
}

std::wstring argumentDisplayText(const std::wstring& text)
{
    std::wstring cleaned = text.substr(0, kMaxDisplayChars);
    // Replacement is one for one, so the length limit still holds afterwards.
    for (wchar_t& c : cleaned) {
        if (isSeparatorOrQuote(c) || isControl(c)) {
            c = L'_';
        }
    }
    return cleaned;
}

}  // namespace progress
