#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/utility/support/scratch_folder.h"
#include "utility/scoped_resource.h"

// Driving vantor_test_peer.exe (tests/utility/support/peer/), the second
// process of the process, single-instance and window-message tests.
namespace testsupport {

// The peer beside the running test program.
std::wstring testPeerPath();

// A name no other test (or other copy of this one) uses at the same time:
// prefix, process id and a counter.
std::wstring uniqueName(const std::wstring& prefix);

// A copy of the peer under a name of its own in a scratch folder, so that a
// test that looks processes up by name sees only its own.
class PeerCopy {
public:
    // exeStem: the file name without ".exe"; made unique.
    explicit PeerCopy(const std::wstring& exeStem);

    bool valid() const { return valid_; }
    const std::wstring& path() const { return path_; }
    const std::wstring& fileName() const { return fileName_; }

private:
    ScratchFolder folder_;
    std::wstring fileName_;
    std::wstring path_;
    bool valid_ = false;
};

// A named manual-reset event that peers started with "wait <name> <code>"
// block on; set when the test is done, even when it fails, so no peer
// outlives its test.
class PeerStopEvent {
public:
    PeerStopEvent();
    ~PeerStopEvent() { release(); }
    PeerStopEvent(const PeerStopEvent&) = delete;
    PeerStopEvent& operator=(const PeerStopEvent&) = delete;

    const std::wstring& name() const { return name_; }
    // "wait <name> <exitCode>"
    std::wstring waitArguments(int exitCode) const;
    void release() { ::SetEvent(event_.get()); }

private:
    std::wstring name_;
    utility::ScopedHandle event_;
};

// A peer started by the test itself (not by the code under test), stopped at
// scope end: released through its stop event (when it waits on one) and,
// should it hang, terminated. A start that Wine ends before the program runs
// is tried again, up to three times in all, and said on standard error.
class RunningPeer {
public:
    RunningPeer(const std::wstring& exePath, const std::wstring& arguments, PeerStopEvent* stop = nullptr);
    ~RunningPeer();
    RunningPeer(const RunningPeer&) = delete;
    RunningPeer& operator=(const RunningPeer&) = delete;

    bool started() const { return process_.valid(); }
    // Why it did not start: the program and CreateProcessW's error, for the
    // test's message; empty once started.
    const std::string& startFailure() const { return startFailure_; }
    DWORD id() const { return id_; }
    HANDLE handle() const { return process_.get(); }
    // The exit code once it ended within timeoutMs; -1000 otherwise.
    int waitForExit(DWORD timeoutMs);

private:
    utility::ScopedHandle process_;
    DWORD id_ = 0;
    std::string startFailure_;
    PeerStopEvent* stop_;
};

// Points VANTOR_PEER_REPORT at a file in a scratch folder while it lives; a
// peer started meanwhile writes its command line and show state there.
class PeerReport {
public:
    PeerReport();
    ~PeerReport();
    PeerReport(const PeerReport&) = delete;
    PeerReport& operator=(const PeerReport&) = delete;

    // Waits up to timeoutMs for the report to be complete; empty when none came.
    // [0] the command line, [1] the show state (-1 when none was set).
    std::vector<std::wstring> waitForLines(DWORD timeoutMs = 10000) const;

private:
    ScratchFolder folder_;
    std::wstring path_;
};

}  // namespace testsupport
