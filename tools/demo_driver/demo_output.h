#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the demo driver shows of a run: one UTF-8 line per step on standard
// output, and the few files it reads back to show them (the engine's log,
// the data folder, the emulator's start record).
namespace demo {

// "[demo] " + text, flushed at once so that the lines interleave correctly
// with the engine's own output and survive a forced end of the process.
void say(const std::wstring& text);

// The run's shared-read view of a file that another process or thread may
// still hold open; empty when it cannot be read.
std::string readSharedFile(const std::wstring& path);

// Names of the plain files directly inside folder, sorted.
std::vector<std::wstring> listFiles(const std::wstring& folder);

// Which of the four download attempts brought the package, from the
// engine's log text written after `marker` (the run's own first line):
// "WinINet, primary URL" and so on; empty when the log does not tell.
std::wstring downloadRouteFromLog(const std::string& logText, const std::string& marker);

// True when the log text after `marker` holds a line whose message is `message`.
bool logHasMessage(const std::string& logText, const std::string& marker, const std::string& message);

// "4718592 bytes (4.5 MiB)" style size text and a MB/s rate with one decimal.
std::wstring sizeText(std::uint64_t bytes);
std::wstring rateText(std::uint64_t bytes, double seconds);

}  // namespace demo
