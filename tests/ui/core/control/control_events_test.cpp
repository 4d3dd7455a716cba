/*
 * Sends events and searches through a small control tree and checks which control handles, reports
 * or swallows them. Events enter at the leaf through DispatchEvent and may climb to the parents;
 * the probe controls record what they handled, and the log records what the manager announced.
 * Searches go the other way, from a control down through its children and cover, calling a visitor
 * function until it returns a control. The fixture sets bounds by hand, since there is no window
 * to lay the tree out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/probe_control.h"

using SkinUI::CControlUI;
using SkinUI::CUIManager;
using SkinUI::UIEventRecord;
using testing_support::DisposeOnExit;
using testing_support::NotificationLog;
using testing_support::ProbeContainer;
using testing_support::ProbeControl;

namespace {

// root > middle > leaf, each covering the one above it, on a manager without
// a window.
class ControlEvents : public ::testing::Test {
protected:
    ControlEvents()
    {
        root_ = new ProbeContainer;
        middle_ = new ProbeContainer;
        leaf_ = new ProbeControl;
        root_->Add(middle_);
        middle_->Add(leaf_);
        manager_.AttachRoot(root_);
        manager_.AddNotifier(&log_);
        root_->SetBounds(RECT{0, 0, 100, 100});
        middle_->SetBounds(RECT{10, 10, 90, 90});
        leaf_->SetBounds(RECT{20, 20, 80, 80});
    }

    // Builds an event with only its type and parameters filled in; the other fields keep the
    // defaults of UIEventRecord.
    static UIEventRecord Event(int type, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        UIEventRecord event;
        event.type = type;
        event.wParam = wParam;
        event.lParam = lParam;
        return event;
    }

    CUIManager manager_;
    NotificationLog log_;
    ProbeContainer* root_;
    ProbeContainer* middle_;
    ProbeControl* leaf_;
};

TEST_F(ControlEvents, ContextMenuTravelsUpToTheFirstControlWithMenu)
{
    middle_->ApplyAttribute(L"menu", L"true");
    UIEventRecord event = Event(SkinUI::kUIEventContextMenu, 7, 9);
    // The leaf has no menu flag, so it passes the event to middle, which reports itself as the
    // sender and ends the climb before the root.
    leaf_->DispatchEvent(event);
    ASSERT_EQ(1u, log_.entries.size());
    EXPECT_EQ(L"menu", log_.entries[0].type);
    EXPECT_EQ(middle_, log_.entries[0].sender);
    EXPECT_EQ(7u, log_.entries[0].wParam);
    EXPECT_EQ(9, log_.entries[0].lParam);
    EXPECT_TRUE(root_->handledEvents.empty());

    middle_->ApplyAttribute(L"menu", L"false");
    leaf_->DispatchEvent(event);
    EXPECT_EQ(1u, log_.entries.size());  // the root drops it
    EXPECT_EQ(std::vector<int>{SkinUI::kUIEventContextMenu}, root_->handledEvents);
}

// The delegate runs ahead of the control's own handling. While it answers false, neither the leaf
// nor its parent sees the event; once it answers true, the leaf handles the button press and
// passes it on to middle as well.
TEST_F(ControlEvents, EventDelegateReturningFalseStopsTheEvent)
{
    struct Gate {
        bool open = false;
        std::vector<int> seen;
        bool OnEvent(void* param)
        {
            // The delegate receives an untyped pointer to the event record being dispatched.
            seen.push_back(static_cast<UIEventRecord*>(param)->type);
            return open;
        }
    } gate;
    leaf_->OnEvent.Add(SkinUI::CDelegate<Gate, Gate>(&gate, &Gate::OnEvent));
    UIEventRecord event = Event(SkinUI::kUIEventButtonDown);
    leaf_->DispatchEvent(event);
    EXPECT_TRUE(leaf_->handledEvents.empty());
    EXPECT_TRUE(middle_->handledEvents.empty());
    gate.open = true;
    leaf_->DispatchEvent(event);
    EXPECT_EQ(std::vector<int>{SkinUI::kUIEventButtonDown}, leaf_->handledEvents);
    EXPECT_EQ(std::vector<int>{SkinUI::kUIEventButtonDown}, middle_->handledEvents);
    EXPECT_EQ(2u, gate.seen.size());
}

TEST_F(ControlEvents, FocusEventsSetTheFlagAndTimerEventsNotify)
{
    leaf_->TakeFocus();
    EXPECT_TRUE(leaf_->HasFocus());
    EXPECT_EQ(leaf_, manager_.FocusedControl());
    middle_->TakeFocus();
    EXPECT_FALSE(leaf_->HasFocus());
    EXPECT_TRUE(middle_->HasFocus());
    // The middle entry comes from the leaf: moving focus takes it from the old holder before the
    // new one is told.
    EXPECT_EQ((std::vector<std::wstring>{L"setfocus", L"killfocus", L"setfocus"}), log_.Types());

    UIEventRecord timer = Event(SkinUI::kUIEventTimer, 42, 5);
    leaf_->DispatchEvent(timer);
    EXPECT_EQ(L"timer", log_.entries.back().type);
    EXPECT_EQ(leaf_, log_.entries.back().sender);
    EXPECT_EQ(42u, log_.entries.back().wParam);
    // The set-focus entry is middle's own. A timer event ends at the control it was sent to and
    // does not climb.
    EXPECT_EQ(std::vector<int>{SkinUI::kUIEventSetFocus}, middle_->handledEvents);  // not the timer
}

TEST_F(ControlEvents, EventsOfAControlWithoutManagerAreDropped)
{
    DisposeOnExit<ProbeControl> loose(new ProbeControl);
    loose->ApplyAttribute(L"menu", L"true");
    for (int type : {SkinUI::kUIEventContextMenu, SkinUI::kUIEventTimer, SkinUI::kUIEventSetFocus,
                     SkinUI::kUIEventKeyDown}) {
        UIEventRecord event = Event(type);
        loose->DispatchEvent(event);
    }
    // Without a manager this call has nobody to record the focus, so the flag checked next owes
    // its value to the dispatched event alone.
    loose->TakeFocus();
    EXPECT_TRUE(loose->HasFocus());  // the set-focus event above
    EXPECT_TRUE(log_.entries.empty());
}

// Visitor for LocateControl: returning a control ends the search with it, returning null lets it
// go on. PtInRect leaves out the right and bottom edges.
CControlUI* Contains(CControlUI* control, void* point)
{
    return PtInRect(&control->GetBounds(), *static_cast<POINT*>(point)) ? control : nullptr;
}

// Visitor that notes each control and always answers null, so the search runs through everything
// its flags allow and the vector shows the order.
CControlUI* Record(CControlUI* control, void* visited)
{
    static_cast<std::vector<CControlUI*>*>(visited)->push_back(control);
    return nullptr;
}

TEST_F(ControlEvents, HitTestSkipsMouseDisabledControlsButSearchesTheirCover)
{
    EXPECT_EQ(leaf_, manager_.ControlAtPoint(POINT{50, 50}));
    EXPECT_EQ(middle_, manager_.ControlAtPoint(POINT{15, 15}));
    EXPECT_EQ(nullptr, manager_.ControlAtPoint(POINT{150, 50}));

    leaf_->SetAcceptsMouse(false);
    EXPECT_EQ(middle_, manager_.ControlAtPoint(POINT{50, 50}));
    auto* cover = new ProbeControl;
    leaf_->SetCoverControl(cover);
    // The cover arrived after the leaf was placed, so the same bounds are set again to give the
    // cover its rectangle.
    leaf_->SetBounds(RECT{20, 20, 80, 80});
    EXPECT_EQ(cover, manager_.ControlAtPoint(POINT{50, 50}));

    leaf_->SetShown(false);
    POINT point{50, 50};
    // Hiding the leaf also takes its cover out of the search, which leaves middle as the innermost
    // match.
    EXPECT_EQ(middle_, root_->LocateControl(Contains, &point, CUIManager::kLocateShownOnly | CUIManager::kLocateHitTest));
}

// With no flags, children come before their parent in the order they were added. With both order
// flags the list is exactly reversed.
TEST_F(ControlEvents, SearchOrderFollowsTheSelfFirstAndLastChildFlags)
{
    auto* second = new ProbeControl;
    root_->Add(second);
    std::vector<CControlUI*> visited;
    root_->LocateControl(Record, &visited, 0);
    EXPECT_EQ((std::vector<CControlUI*>{leaf_, middle_, second, root_}), visited);
    visited.clear();
    root_->LocateControl(Record, &visited, CUIManager::kLocateSelfFirst | CUIManager::kLocateLastChildFirst);
    EXPECT_EQ((std::vector<CControlUI*>{root_, second, middle_, leaf_}), visited);
    visited.clear();
    // The leaf itself stays enabled, yet it disappears with its disabled parent because the search
    // does not enter middle at all.
    middle_->SetUsable(false);
    root_->LocateControl(Record, &visited, CUIManager::kLocateEnabledOnly);
    EXPECT_EQ((std::vector<CControlUI*>{second, root_}), visited);
}

TEST_F(ControlEvents, PreTestAnswerExcludesTheSubtree)
{
    std::vector<CControlUI*> visited;
    // The visitor answers the control itself once it has seen it: with a
    // pre-test, a control the visitor accepts is left out with its subtree.
    struct Seen {
        static CControlUI* Visit(CControlUI* control, void* data)
        {
            auto* seen = static_cast<std::vector<CControlUI*>*>(data);
            seen->push_back(control);
            return control->GetTypeName() == nullptr ? control : nullptr;
        }
    };
    EXPECT_EQ(nullptr, leaf_->LocateControl(Seen::Visit, &visited, CUIManager::kLocatePreTest));
    // The leaf is listed twice because the visitor is called once for the pre-test and, having
    // answered null, again for the search proper.
    EXPECT_EQ((std::vector<CControlUI*>{leaf_, leaf_}), visited);
}

TEST_F(ControlEvents, DisposedControlIsForgottenByTheManager)
{
    leaf_->SetControlName(L"leaf");
    EXPECT_EQ(leaf_, manager_.ControlByName(L"leaf"));
    leaf_->TakeFocus();
    // The leaf is taken out of its parent's list first, so that middle no longer holds a pointer
    // to it when it is disposed by hand.
    middle_->children.clear();
    leaf_->Dispose();
    EXPECT_EQ(nullptr, manager_.FocusedControl());
    EXPECT_EQ(nullptr, manager_.ControlByName(L"leaf"));
}

}  // namespace
