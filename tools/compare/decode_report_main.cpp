// decode_report: decodes image files with this build of the image library and
// prints, one line a file, what came of each (see report_line.h).
//   decode_report run SECONDS FILE...   each file in a process of its own,
//                                       metafiles also stretched; a child
//                                       running longer than SECONDS is ended
//   decode_report decode MODE FILE      one decode in this process (MODE:
//                                       "own" or "4000")
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "child_runs.h"
#include "decode_modes.h"
#include "decode_one.h"

namespace {

int usage()
{
    std::fputs("usage: decode_report run SECONDS FILE... | decode own|4000 FILE\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // A decoder that crashes ends its process with an exit code, not a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc >= 4 && std::wcscmp(argv[1], L"run") == 0) {
        const unsigned long seconds = std::wcstoul(argv[2], nullptr, 10);
        if (seconds == 0) {
            return usage();
        }
        return runEachFileInItsOwnProcess(std::vector<std::wstring>(argv + 3, argv + argc),
                                          static_cast<unsigned>(seconds));
    }
    if (argc == 4 && std::wcscmp(argv[1], L"decode") == 0) {
        const std::wstring mode = argv[2];
        if (mode == L"own") {
            return decodeAndReport(argv[3], kOwnSizeMode);
        }
        if (mode == L"4000") {
            return decodeAndReport(argv[3], kLargestMode);
        }
    }
    return usage();
}
