/*
 * Builds one tab-separated report line, cleaning each field and writing the whole to stdout at
 * once.
 */
#include "report_line.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string plainField(std::string field)
{
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so this cannot split one.
    for (char& c : field) {
        if (c == '\t' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return field.empty() ? "-" : field;
}

}  // namespace

std::string utf8Of(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    // The first call only measures; with an explicit input length, no terminating null is counted.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

void printReportLine(const ReportLine& line)
{
    const std::string text = plainField(utf8Of(line.file)) + '\t' + plainField(line.mode) + '\t' +
                             plainField(line.verdict) + '\t' + plainField(line.picture) + '\t' +
                             plainField(line.hash) + '\t' + plainField(line.processorMs) + '\t' +
                             plainField(line.peakMiB) + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed so that the line leaves the buffer now, not at exit.
    std::fflush(stdout);
}
