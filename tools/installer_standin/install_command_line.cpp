#include "tools/installer_standin/install_command_line.h"

namespace installer_standin {
namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Reads one token from `at`: a run of non-blanks in which a '"' opens a
// quoted stretch that ends at the next '"' (quotes are dropped, backslashes
// are plain characters).
std::wstring readToken(const std::wstring& raw, size_t& at)
{
    std::wstring token;
    bool quoted = false;
    for (; at < raw.size(); ++at) {
        const wchar_t c = raw[at];
        if (c == L'"') {
            quoted = !quoted;
        } else if (!quoted && isBlank(c)) {
            break;
        } else {
            token += c;
        }
    }
    return token;
}

bool takeValue(const std::wstring& token, const wchar_t* prefix, std::wstring& value)
{
    const std::wstring name(prefix);
    if (token.compare(0, name.size(), name) != 0) {
        return false;
    }
    value = token.substr(name.size());
    return true;
}

}  // namespace

InstallCommandLine parseInstallCommandLine(const std::wstring& raw)
{
    InstallCommandLine parsed;
    size_t at = 0;
    readToken(raw, at);  // the program itself
    while (at < raw.size()) {
        while (at < raw.size() && isBlank(raw[at])) {
            ++at;
        }
        if (at >= raw.size()) {
            break;
        }
        const std::wstring token = readToken(raw, at);
        if (token == L"-silence") {
            parsed.silence = true;
        } else if (token == L"-downloader") {
            parsed.downloader = true;
        } else if (takeValue(token, L"-path=", parsed.path)) {
            parsed.hasPath = true;
        } else if (takeValue(token, L"-openid=", parsed.openId) || takeValue(token, L"-language=", parsed.language) ||
                   takeValue(token, L"-standin-fault=", parsed.fault) ||
                   takeValue(token, L"-standin-kind=", parsed.kind)) {
            // taken
        }
        // Anything else is an option of the real installer; the stand-in ignores it.
    }
    return parsed;
}

std::wstring withoutTrailingSeparators(std::wstring folder)
{
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        const bool driveRoot = folder.size() == 3 && folder[1] == L':';
        if (driveRoot) {
            break;
        }
        folder.pop_back();
    }
    return folder;
}

}  // namespace installer_standin
