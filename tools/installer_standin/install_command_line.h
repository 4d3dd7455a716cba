#pragma once

#include <string>

namespace installer_standin {

// What the product installer reads from its command line:
//   "<package>" -silence -downloader -openid=<id> [-language=<code>] -path="<folder>"
// plus the stand-in's own switches -standin-fault=<mode> and -standin-kind=<n>.
// Values may be quoted; a quoted value ends at the next '"' whatever precedes
// it, so "-path="C:\Vantor\"" keeps its trailing backslash (the argument
// splitting of the C run-time would read \" as a literal quote there and
// swallow the rest of the line).
struct InstallCommandLine {
    bool silence = false;
    bool downloader = false;
    bool hasPath = false;
    std::wstring openId;
    std::wstring language;
    std::wstring path;
    std::wstring fault;
    std::wstring kind;
};

InstallCommandLine parseInstallCommandLine(const std::wstring& raw);

// The folder without trailing separators, except after a drive ("C:\").
std::wstring withoutTrailingSeparators(std::wstring folder);

}  // namespace installer_standin
