/*
 * Converts between UTF-16 and 8-bit code pages, and trims, compares and splits text. The
 * whole-string conversions pass through multiByteToWide or wideToMultiByte into convertText, where
 * a failed platform call ends as an empty string. The pieces from split can feed parseKeyValues,
 * which builds a map with lower-case keys for lookupValue to read. lookupValue does not change the
 * case of its key, so ask in lower case.
 */
#include "utility/strings/ustring.h"

#include <algorithm>
#include <climits>

namespace utility::ustring {

namespace {

constexpr wchar_t kBlank = L' ';

bool isPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Both code-page directions share this shape: ask for the size, then convert
// into a string of that size. `convert(out, outSize)` wraps the platform call.
template <typename Result, typename Convert>
Result convertText(bool haveInput, int length, Convert convert)
{
    // A length of 0 would make the platform call fail, and one below -1 has no meaning here; both
    // give an empty result, as null does.
    if (!haveInput || length < -1 || length == 0) {
        return Result();
    }
    const int size = convert(nullptr, 0);
    if (size <= 0) {
        return Result();
    }
    Result result(static_cast<size_t>(size), typename Result::value_type());
    const int written = convert(&result[0], size);
    if (written <= 0) {
        return Result();
    }
    result.resize(static_cast<size_t>(written));
    // A NUL-terminated input counts its terminator in the converted size.
    if (length == -1 && !result.empty() && result.back() == 0) {
        // With an explicit length a final NUL is content and stays.
        result.pop_back();
    }
    return result;
}

// Whole-string conversions take the string's size; a string too long for the
// platform's int length converts to nothing rather than to a cut-off text.
bool fitsInt(size_t size)
{
    return size <= static_cast<size_t>(INT_MAX);
}

}  // namespace

std::wstring multiByteToWide(const char* text, int length, UINT codePage)
{
    return convertText<std::wstring>(text != nullptr, length, [&](wchar_t* out, int outSize) {
        return ::MultiByteToWideChar(codePage, 0, text, length, out, outSize);
    });
}

std::string wideToMultiByte(const wchar_t* text, int length, UINT codePage)
{
    return convertText<std::string>(text != nullptr, length, [&](char* out, int outSize) {
        return ::WideCharToMultiByte(codePage, 0, text, length, out, outSize, nullptr, nullptr);
    });
}

std::wstring ansiToWide(const std::string& text)
{
    if (!fitsInt(text.size())) {
        return std::wstring();
    }
    return multiByteToWide(text.data(), static_cast<int>(text.size()), CP_ACP);
}

std::wstring utf8ToWide(const std::string& text)
{
    if (!fitsInt(text.size())) {
        return std::wstring();
    }
    return multiByteToWide(text.data(), static_cast<int>(text.size()), CP_UTF8);
}

// Characters the ANSI code page lacks become a similar one or the default character, so the result
// may not convert back to the same text.
std::string wideToAnsi(const std::wstring& text)
{
    if (!fitsInt(text.size())) {
        return std::string();
    }
    return wideToMultiByte(text.data(), static_cast<int>(text.size()), CP_ACP);
}

std::string ansiToUtf8(const std::string& text)
{
    // UTF-16 is the middle step, as each platform call converts only to or from it.
    const std::wstring wide = ansiToWide(text);
    if (wide.empty()) {
        return std::string();
    }
    return wideToMultiByte(wide.data(), static_cast<int>(wide.size()), CP_UTF8);
}

void trim(std::wstring& text)
{
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(kBlank);
    // The tail goes first because last counts from the untrimmed start: "  ab " has first 2 and
    // last 3, becomes "  ab", then "ab".
    text.erase(last + 1);
    text.erase(0, first);
}

void toLower(std::wstring& text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
}

void removeSpaces(std::string& text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

bool endsWith(const std::wstring& text, const std::wstring& suffix)
{
    // The size test runs first, or the subtraction would wrap for a longer suffix. An empty suffix
    // always matches.
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPathPrefix(const std::wstring& first, const std::wstring& second)
{
    size_t next = 0;
    for (wchar_t c : first) {
        if (isPathSeparator(c)) {
            continue;
        }
        // Separators are passed over on both sides, so C:\ab is a prefix of C:/a/bc: C, :, a and b
        // match in turn. Letter case counts.
        while (next < second.size() && isPathSeparator(second[next])) {
            ++next;
        }
        if (next == second.size() || second[next] != c) {
            return false;
        }
        ++next;
    }
    return true;
}

bool isAllDigits(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void split(std::vector<std::wstring>& pieces, const std::wstring& text,
           const std::wstring& separator)
{
    if (text.empty() || separator.empty()) {
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find_first_of(separator, start);
        // A start equal to the size gives an empty piece, so "a;b;" split at ";" gives a, b and an
        // empty one; a start beyond the size would make substr throw.
        std::wstring piece = text.substr(start, found == std::wstring::npos ? std::wstring::npos : found - start);
        trim(piece);
        pieces.push_back(std::move(piece));
        if (found == std::wstring::npos) {
            return;
        }
        // The step is the separator's length; with a longer separator it can
        // pass the end, which then leaves one last empty piece.
        start = std::min(found + separator.size(), text.size());
    }
}

void parseKeyValues(KeyValueMap& pairs, const std::vector<std::wstring>& items,
                    const std::wstring& separator)
{
    for (const std::wstring& item : items) {
        // The first whole occurrence divides the item, so "Url = a=b" with "=" gives key url and
        // value a=b. An empty separator is found at 0, which leaves every key empty and skips
        // every item.
        const size_t at = item.find(separator);
        if (at == std::wstring::npos) {
            continue;
        }
        std::wstring key = item.substr(0, at);
        trim(key);
        toLower(key);
        if (key.empty()) {
            continue;
        }
        std::wstring value = item.substr(at + separator.size());
        trim(value);
        pairs[key] = std::move(value);
    }
}

bool lookupValue(std::wstring& value, const KeyValueMap& pairs, const std::wstring& key)
{
    const auto found = pairs.find(key);
    if (found == pairs.end()) {
        return false;
    }
    value = found->second;
    return true;
}

}  // namespace utility::ustring
