/*
 * Checks how listed processes become a map from executable name to process id. A fake lister plays
 * back a fixed result, entries and error, so the table test can pin down the merge rules and the
 * log line of each failure without asking the system. The last test passes no lister and reads a
 * real snapshot, in which two peers it started itself are the known contents. Both capture the log
 * before the call and compare it afterwards.
 */
#include "utility/process/process_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/utility/support/log_capture.h"
#include "tests/utility/support/test_peer.h"

namespace {

using utility::process::getProcessRunningMac;
using utility::process::IProcessLister;
using utility::process::ProcessEntry;
using utility::process::SnapshotResult;

using ProcessMap = std::map<std::wstring, DWORD>;

// Holds its own copy of the entries, so several rows can be built from one list. list() changes no
// member, which lets a lister inside a const row be used.
class FakeLister : public IProcessLister {
public:
    FakeLister(SnapshotResult result, std::vector<ProcessEntry> entries, DWORD error = 0)
        : result_(result), entries_(std::move(entries)), error_(error)
    {
    }

    SnapshotResult list(std::vector<ProcessEntry>& entries, DWORD& error) const override
    {
        // Entries are appended, not assigned, and the error is written only for the failure
        // results; on success it stays as the caller set it.
        if (result_ == SnapshotResult::kListed) {
            entries.insert(entries.end(), entries_.begin(), entries_.end());
        } else {
            error = error_;
        }
        return result_;
    }

private:
    SnapshotResult result_;
    std::vector<ProcessEntry> entries_;
    DWORD error_;
};

TEST(ProcessListTest, MapsNamesToTheFirstListedIdAndKeepsWhatWasThere)
{
    struct Row {
        const char* label;
        FakeLister lister;
        ProcessMap before;
        ProcessMap expected;
        std::vector<std::wstring> expectedLog;
    };
    // hxplayer.exe comes twice, with 300 and 320, and must keep 300. HXPlayer.exe differs in
    // letter case alone and gets an entry of its own with 310.
    const std::vector<ProcessEntry> listed = {
        {L"System", 4}, {L"hxplayer.exe", 300}, {L"HXPlayer.exe", 310}, {L"hxplayer.exe", 320}, {L"faultsend.exe", 7}};
    // In the second row hxplayer.exe is already mapped to 1, so 300 and 320 are both passed over,
    // and gone.exe stays although it is not listed. The logged numbers are the Windows error
    // constants: ERROR_NOT_ENOUGH_MEMORY is 8 and ERROR_NO_MORE_FILES is 18.
    const Row rows[] = {
        {"first id wins, letter case kept", FakeLister(SnapshotResult::kListed, listed), {},
         {{L"System", 4}, {L"hxplayer.exe", 300}, {L"HXPlayer.exe", 310}, {L"faultsend.exe", 7}}, {}},
        {"map not cleared, earlier entry kept", FakeLister(SnapshotResult::kListed, listed),
         {{L"hxplayer.exe", 1}, {L"gone.exe", 2}},
         {{L"System", 4}, {L"hxplayer.exe", 1}, {L"HXPlayer.exe", 310}, {L"faultsend.exe", 7}, {L"gone.exe", 2}}, {}},
        {"no snapshot", FakeLister(SnapshotResult::kNoSnapshot, {}, ERROR_NOT_ENOUGH_MEMORY), {{L"kept.exe", 9}},
         {{L"kept.exe", 9}}, {L"create tool help snapshot failed! err = 8"}},
        {"no first entry", FakeLister(SnapshotResult::kNoFirstEntry, {}, ERROR_NO_MORE_FILES), {},
         {}, {L"process32First failed! err = 18"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::LogCapture log;
        // The call edits the map in place and the rows are const, so it works on a copy.
        ProcessMap processes = row.before;
        getProcessRunningMac(processes, row.lister);
        EXPECT_EQ(row.expected, processes);
        EXPECT_EQ(row.expectedLog, log.texts());
        for (const testsupport::LoggedLine& line : log.lines()) {
            // Searched for, not compared, because a recorded function name may carry a namespace
            // or signature around it.
            EXPECT_NE(std::string::npos, line.function.find("getProcessRunningMac"));
        }
    }
}

// Two copies of one program under a name only this test uses: the real
// snapshot lists the name once, with the id of one of them.
TEST(ProcessListTest, RealSnapshotListsTwoCopiesOfAProgramOnce)
{
    const testsupport::PeerCopy copy(L"VantorListPeer");
    ASSERT_TRUE(copy.valid());
    testsupport::PeerStopEvent stop;
    testsupport::RunningPeer first(copy.path(), stop.waitArguments(0), &stop);
    testsupport::RunningPeer second(copy.path(), stop.waitArguments(0), &stop);
    // Both copies must have started before the snapshot is taken, or it would show nothing about
    // duplicate names.
    ASSERT_TRUE(first.started()) << first.startFailure();
    ASSERT_TRUE(second.started()) << second.startFailure();

    testsupport::LogCapture log;
    ProcessMap processes;
    getProcessRunningMac(processes);
    const auto found = processes.find(copy.fileName());
    ASSERT_NE(found, processes.end()) << "listed under its name, in its own letter case";
    // The order of a snapshot is not under the test's control, so the id of either copy may be the
    // one kept.
    EXPECT_TRUE(found->second == first.id() || found->second == second.id());
    EXPECT_EQ(processes.end(), processes.find(L"vantorlistpeer"));
    EXPECT_GT(processes.size(), 1u);
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
