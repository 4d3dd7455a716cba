/*
 * Checks how notification records find their handlers, using small pump classes whose static
 * tables name the handlers to call. A table lists entries by record type and sender name, and a
 * map links a table to the map of its base class, so dispatch looks in the derived table first and
 * then behind it. The recording handlers append to one list of calls, which shows which map
 * answered and that just one handler ran. Routing adds a step in front: a record that names a
 * virtual window is offered to that pump first and falls back to the window itself.
 */
#include "ui/core/window/notify_pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SkinUI {
namespace {

// A two-level pump hierarchy: a base window class with an any-control "click"
// entry, and a derived window whose own map has base maps behind it.
class BasePump : public CNotifyPump {
public:
    // Derived handlers append here too, so one list shows which level answered and how many
    // handlers ran.
    std::vector<std::string> calls;
    void OnAnyClick(UINotifyRecord&) { calls.push_back("base-any-click"); }
    const UINotifyMap* GetNotifyMapTable() const override;
};

const UINotifyMapEntry kBaseEntries[] = {
    NotifyEntryForRecord(L"click", L"", &BasePump::OnAnyClick),
    NotifyTableEnd(),
};
const UINotifyMap kBaseMap = {nullptr, kBaseEntries};

// Defined below the tables because they need the complete class to name its handlers, and this
// function needs the map.
const UINotifyMap* BasePump::GetNotifyMapTable() const
{
    return &kBaseMap;
}

class DerivedPump : public BasePump {
public:
    WPARAM seenWParam = 0;
    LPARAM seenLParam = 0;
    void OnSure(UINotifyRecord&) { calls.push_back("sure"); }
    void OnPathKillFocus(UINotifyRecord&) { calls.push_back("path-killfocus"); }
    // Takes the two parameters instead of the record, so its table entry is made with
    // NotifyEntryForParams. The values are kept to show that they arrive unchanged.
    void OnSelect(WPARAM wParam, LPARAM lParam)
    {
        calls.push_back("select-params");
        seenWParam = wParam;
        seenLParam = lParam;
    }
    const UINotifyMap* GetNotifyMapTable() const override;
};

UINotifyMapEntry strayKindEntry()
{
    UINotifyMapEntry entry = NotifyEntryForRecord(L"stray", L"", &DerivedPump::OnSure);
    entry.handlerKind = 7;
    return entry;
}

// Lists click for btnSure alone, so a click from btnCancel finds nothing here and goes on to
// kBaseMap. Index 4 is the end marker, which kFindCases uses as an empty table; an entry added
// before it shifts that offset.
const UINotifyMapEntry kDerivedEntries[] = {
    NotifyEntryForRecord(L"click", L"btnSure", &DerivedPump::OnSure),
    NotifyEntryForRecord(L"killfocus", L"pathedit", &DerivedPump::OnPathKillFocus),
    NotifyEntryForParams(L"selectchanged", L"", &DerivedPump::OnSelect),
    strayKindEntry(),
    NotifyTableEnd(),
};
const UINotifyMap kDerivedMap = {&kBaseMap, kDerivedEntries};

const UINotifyMap* DerivedPump::GetNotifyMapTable() const
{
    return &kDerivedMap;
}

class StrayBasePump : public BasePump {
public:
    const UINotifyMap* GetNotifyMapTable() const override;
};

UINotifyMapEntry strayClickEntry()
{
    UINotifyMapEntry entry = NotifyEntryForRecord(L"click", L"", &BasePump::OnAnyClick);
    entry.handlerKind = 3;
    return entry;
}
const UINotifyMapEntry kStrayEntries[] = {strayClickEntry(), NotifyTableEnd()};
const UINotifyMap kStrayMap = {&kBaseMap, kStrayEntries};

const UINotifyMap* StrayBasePump::GetNotifyMapTable() const
{
    return &kStrayMap;
}

UINotifyRecord recordOf(const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0)
{
    UINotifyRecord record;
    record.type = type;
    record.wParam = wParam;
    record.lParam = lParam;
    return record;
}


// Has no map of its own, so it uses the one from CNotifyPump. Its handlers have empty bodies
// because the lookup tests compare entry addresses and never call them.
class TablePump : public CNotifyPump {
public:
    void A(UINotifyRecord&) {}
    void B(UINotifyRecord&) {}
    void C(UINotifyRecord&) {}
};

const UINotifyMapEntry kAnyThenExact[] = {
    NotifyEntryForRecord(L"click", L"", &TablePump::A),
    NotifyEntryForRecord(L"click", L"btnSure", &TablePump::B),
    NotifyTableEnd(),
};
const UINotifyMapEntry kTwoAny[] = {
    NotifyEntryForRecord(L"click", L"", &TablePump::A),
    NotifyEntryForRecord(L"click", L"", &TablePump::C),
    NotifyTableEnd(),
};

struct FindCase {
    const char* name;
    const UINotifyMapEntry* table;
    const wchar_t* type;
    const wchar_t* sender;
    int expectedIndex;  // -1: no entry
};

// An exact sender match wins over an any-control entry that stands before it, and of several
// any-control entries the last one is used. For btnCancel both entries of kTwoAny fit and index 1
// is returned, while an empty sender in kAnyThenExact equals the empty name at index 0.
const FindCase kFindCases[] = {
    {"ExactAfterAnyWins", kAnyThenExact, L"click", L"btnSure", 1},
    {"OtherSenderTakesAny", kAnyThenExact, L"click", L"btnCancel", 0},
    {"EmptySenderTakesAny", kAnyThenExact, L"click", L"", 0},
    {"LastAnyCounts", kTwoAny, L"click", L"btnCancel", 1},
    {"TypeIsCaseSensitive", kAnyThenExact, L"Click", L"btnSure", -1},
    {"NameIsCaseSensitive", kDerivedEntries, L"killfocus", L"PathEdit", -1},
    {"UnknownType", kAnyThenExact, L"scroll", L"btnSure", -1},
    {"EmptyTable", kDerivedEntries + 4, L"click", L"btnSure", -1},
};

TEST(NotifyPumpTest, FindMapEntryFollowsTableOrder)
{
    for (const FindCase& row : kFindCases) {
        SCOPED_TRACE(row.name);
        const UINotifyMapEntry* found = CNotifyPump::FindMapEntryFor(row.table, CUIString(row.type),
                                                                     CUIString(row.sender));
        if (row.expectedIndex < 0) {
            EXPECT_EQ(nullptr, found);
        } else {
            EXPECT_EQ(row.table + row.expectedIndex, found);
        }
    }
}

TEST(NotifyPumpTest, FindMapEntryWithoutSenderTakesTheFirstAnyControlEntryAtOnce)
{
    // An unnamed sender's name equals an any-control entry's empty name.
    UINotifyRecord record = recordOf(L"click");
    // The expected result is index 0, whereas the sender btnCancel gets index 1 from the same
    // table.
    EXPECT_EQ(kTwoAny, CNotifyPump::FindMapEntry(kTwoAny, record));
    record.type = L"killfocus";
    EXPECT_EQ(nullptr, CNotifyPump::FindMapEntry(kDerivedEntries, record));
}

struct DispatchCase {
    const char* name;
    const wchar_t* type;
    const wchar_t* sender;
    bool expectedHandled;
    const char* expectedCall;  // null: none
};

const DispatchCase kDispatchCases[] = {
    {"OwnExactEntry", L"click", L"btnSure", true, "sure"},
    {"UnnamedClickReachesBaseMap", L"click", L"btnCancel", true, "base-any-click"},
    {"ClickWithoutSenderReachesBaseMap", L"click", L"", true, "base-any-click"},
    {"OwnKillFocus", L"killfocus", L"pathedit", true, "path-killfocus"},
    {"KillFocusOfOtherControl", L"killfocus", L"other", false, nullptr},
    {"ParamsHandler", L"selectchanged", L"acceptprotocolopt", true, "select-params"},
    {"UnknownKindStops", L"stray", L"x", false, nullptr},
    {"Unhandled", L"timer", L"btnSure", false, nullptr},
};

TEST(NotifyPumpTest, DispatchThroughMapsCallsTheFirstMapsHandler)
{
    for (const DispatchCase& row : kDispatchCases) {
        SCOPED_TRACE(row.name);
        DerivedPump pump;
        UINotifyRecord record = recordOf(row.type, 41, -7);
        EXPECT_EQ(row.expectedHandled, pump.DispatchThroughMapsFor(record, CUIString(row.sender)));
        // A null expectedCall must not reach the string comparison below, which needs a valid
        // pointer.
        if (row.expectedCall == nullptr) {
            EXPECT_TRUE(pump.calls.empty());
        } else {
            ASSERT_EQ(1u, pump.calls.size());
            EXPECT_EQ(row.expectedCall, pump.calls[0]);
        }
    }
}

TEST(NotifyPumpTest, ParamsHandlerReceivesTheRecordsParameters)
{
    DerivedPump pump;
    UINotifyRecord record = recordOf(L"selectchanged", 0x1234, -99);
    ASSERT_TRUE(pump.DispatchThroughMaps(record));
    EXPECT_EQ(0x1234u, pump.seenWParam);
    EXPECT_EQ(-99, pump.seenLParam);
}

// The base map has a handler for any click, so an empty call list proves that the search ended at
// the unknown kind. The stray row of kDispatchCases cannot prove this, because the base map has no
// entry of that type.
TEST(NotifyPumpTest, UnknownKindInOwnMapHidesTheBaseMap)
{
    StrayBasePump pump;
    UINotifyRecord record = recordOf(L"click");
    EXPECT_FALSE(pump.DispatchThroughMaps(record));
    EXPECT_TRUE(pump.calls.empty());
}

TEST(NotifyPumpTest, BasePumpHandlesNothing)
{
    TablePump pump;
    UINotifyRecord record = recordOf(L"click");
    EXPECT_FALSE(pump.DispatchThroughMaps(record));
    pump.RouteNotification(record);
    EXPECT_EQ(nullptr, pump.GetNotifyMapTable()->baseMap);
    EXPECT_EQ(0u, pump.GetNotifyMapTable()->entries[0].handlerKind);
}

TEST(NotifyPumpTest, VirtualWindowNameRoutesToItsPumpIgnoringCase)
{
    DerivedPump window;
    DerivedPump virtualPage;
    ASSERT_TRUE(window.AddVirtualWindow(L"SetupPage", &virtualPage));
    // The second registration is refused and the first one stays. Were it replaced, the click
    // below would be recorded in window instead of virtualPage.
    EXPECT_FALSE(window.AddVirtualWindow(L"SetupPage", &window));

    UINotifyRecord record = recordOf(L"click");
    record.virtualWindowName = L"setuppage";
    window.RouteNotificationFor(record, CUIString(L"btnSure"));
    EXPECT_EQ(std::vector<std::string>{"sure"}, virtualPage.calls);
    EXPECT_TRUE(window.calls.empty());
}

// Two ways lead back to the window's own handler: page is registered but has no matching entry,
// and nowhere is not registered at all.
TEST(NotifyPumpTest, VirtualWindowThatDoesNotHandleFallsBackToTheWindow)
{
    DerivedPump window;
    TablePump emptyPage;
    window.AddVirtualWindow(L"page", &emptyPage);
    UINotifyRecord record = recordOf(L"killfocus");
    record.virtualWindowName = L"PAGE";
    window.RouteNotificationFor(record, CUIString(L"pathedit"));
    EXPECT_EQ(std::vector<std::string>{"path-killfocus"}, window.calls);

    DerivedPump unregistered;
    record.virtualWindowName = L"nowhere";
    unregistered.RouteNotificationFor(record, CUIString(L"pathedit"));
    EXPECT_EQ(std::vector<std::string>{"path-killfocus"}, unregistered.calls);

    ASSERT_TRUE(window.RemoveVirtualWindow(L"page"));
    EXPECT_FALSE(window.RemoveVirtualWindow(L"page"));
}

}  // namespace
}  // namespace SkinUI
