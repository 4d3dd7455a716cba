#pragma once

#include <string>

// One line of the report, tab-separated: file, mode, verdict, picture
// (WIDTHxHEIGHTxDEPTH), hash, processor ms, peak MiB; "-" where a field has
// no value. Tabs and line breaks inside a field become spaces.
struct ReportLine {
    std::wstring file;
    std::string mode;
    std::string verdict;
    std::string picture = "-";
    std::string hash = "-";
    std::string processorMs = "-";
    std::string peakMiB = "-";
};
// Writes the line to stdout in one piece, so that lines of processes that
// share the output do not interleave.
void printReportLine(const ReportLine& line);
std::string utf8Of(const std::wstring& text);
