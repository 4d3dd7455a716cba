/*
 * Checks how a container keeps its list of children: order, moves, removal, ownership, visibility
 * and the search for a selectable item. Tracked controls note their address when they are
 * destroyed, so a test can ask whether a child is gone without touching it. Most tests use a
 * container without a window, where disposal happens at once and children get no parent until a
 * manager is attached. The last test puts the container into a host window, where disposal waits
 * for the message loop.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/probe_control.h"
#include "support/test_host_window.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using testing_support::DisposeOnExit;
using testing_support::TestHostWindow;

namespace {

// Every control that reaches its destructor, by address.
std::set<const void*>& DestroyedControls()
{
    // Built on first use, so it exists before the first tracked control needs it. The addresses
    // are only compared and never followed, which lets a test ask about a child that is already
    // gone.
    static std::set<const void*> destroyed;
    return destroyed;
}

// A new control may take the address of one destroyed before.
class TrackedControl : public CControlUI {
public:
    TrackedControl() { DestroyedControls().erase(this); }
    ~TrackedControl() override { DestroyedControls().insert(this); }
};

class ListItemControl : public TrackedControl {
public:
    void* LookupInterface(const wchar_t* name) override
    {
        // Answering to IListItem is what makes this control a candidate for FindSelectableItem; a
        // plain tracked control is passed over.
        return wcscmp(name, L"IListItem") == 0 ? this : CControlUI::LookupInterface(name);
    }
};

bool Destroyed(const void* control) { return DestroyedControls().count(control) != 0; }

class ContainerChildren : public ::testing::Test {
protected:
    ContainerChildren() { container_.control = new CContainerUI; }

    // The container owns the children. The returned pointers let a test name them by their
    // original index after the list has changed.
    std::vector<TrackedControl*> AddChildren(int count)
    {
        std::vector<TrackedControl*> added;
        for (int i = 0; i < count; ++i) {
            added.push_back(new TrackedControl);
            EXPECT_TRUE(container_->AppendChild(added.back()));
        }
        return added;
    }

    std::vector<CControlUI*> Order() const
    {
        std::vector<CControlUI*> order;
        for (int i = 0; i < container_->GetChildCount(); ++i) {
            order.push_back(container_->GetChildAt(i));
        }
        return order;
    }

    DisposeOnExit<CContainerUI> container_{nullptr};
};

TEST_F(ContainerChildren, ListOperationsKeepOrderAndRefuseBadArguments)
{
    auto c = AddChildren(3);
    EXPECT_FALSE(container_->AppendChild(nullptr));
    EXPECT_EQ(3, container_->GetChildCount());
    EXPECT_EQ(1, container_->GetChildIndex(c[1]));
    EXPECT_EQ(-1, container_->GetChildIndex(container_.get()));
    EXPECT_EQ(nullptr, container_->GetChildAt(3));
    EXPECT_EQ(nullptr, container_->GetChildAt(-1));

    auto* inserted = new TrackedControl;
    EXPECT_TRUE(container_->InsertChildAt(inserted, 1));
    EXPECT_EQ((std::vector<CControlUI*>{c[0], inserted, c[1], c[2]}), Order());
    // A refused control still belongs to the caller, so it is disposed by hand here.
    auto* refused = new TrackedControl;
    EXPECT_FALSE(container_->InsertChildAt(refused, 9));
    refused->Dispose();
    EXPECT_EQ(4, container_->GetChildCount());

    EXPECT_TRUE(container_->MoveChildTo(c[2], 0));
    EXPECT_EQ((std::vector<CControlUI*>{c[2], c[0], inserted, c[1]}), Order());
    EXPECT_FALSE(container_->MoveChildTo(container_.get(), 0));
}

// A move to an index outside the list is refused and leaves the child where
// it was, instead of dropping it from the list.
TEST_F(ContainerChildren, MoveToABadIndexKeepsTheChild)
{
    auto c = AddChildren(3);
    EXPECT_FALSE(container_->MoveChildTo(c[1], 7));
    EXPECT_FALSE(container_->MoveChildTo(c[1], -1));
    EXPECT_EQ((std::vector<CControlUI*>{c[0], c[1], c[2]}), Order());
}

struct RangeMove {
    int first;
    int count;
    // Where the first moved child ends up in the finished list, not a position counted before the
    // move. With six children, moving 0 and 1 to index 4 gives 2 3 4 5 0 1. Moving three children
    // to 4 would need 4 + 3 = 7 places and is refused.
    int newIndex;
    bool result;
    // The expected list, given as original indices into the six children.
    std::vector<int> order;
};

TEST_F(ContainerChildren, MoveChildRangeToFollowsItsRules)
{
    const RangeMove moves[] = {
        {2, 3, 0, true, {2, 3, 4, 0, 1, 5}},
        {0, 2, 4, true, {2, 3, 4, 5, 0, 1}},
        {1, 0, 3, true, {0, 1, 2, 3, 4, 5}},
        {3, 2, 3, true, {0, 1, 2, 3, 4, 5}},   // already there
        {4, 3, 0, false, {0, 1, 2, 3, 4, 5}},  // runs past the end
        {0, 3, 4, false, {0, 1, 2, 3, 4, 5}},  // would land past the end
        {0, -1, 2, false, {0, 1, 2, 3, 4, 5}},
        {0, 1, -1, false, {0, 1, 2, 3, 4, 5}},
    };
    for (const RangeMove& move : moves) {
        // Starts each row from a fresh list, so that c[i] sits at index i when the move is made.
        container_->RemoveAllChildren();
        auto c = AddChildren(6);
        EXPECT_EQ(move.result, container_->MoveChildRangeTo(c[move.first], move.count, move.newIndex))
            << move.first << " " << move.count << " " << move.newIndex;
        std::vector<CControlUI*> expected;
        for (int index : move.order) {
            expected.push_back(c[index]);
        }
        EXPECT_EQ(expected, Order()) << move.first << " " << move.count << " " << move.newIndex;
    }
    auto* stranger = new TrackedControl;
    EXPECT_FALSE(container_->MoveChildRangeTo(stranger, 1, 0));
    EXPECT_FALSE(container_->MoveChildRangeTo(nullptr, 1, 0));
    stranger->Dispose();
}

// The second argument of RemoveChild keeps the child alive and leaves it to the caller. Without it
// the container disposes of the child, unless SetDeletesChildren(false) has given up that
// ownership.
TEST_F(ContainerChildren, RemoveDisposesUnlessKeptOrNotOwned)
{
    auto c = AddChildren(4);
    EXPECT_TRUE(container_->RemoveChild(c[0], true));
    EXPECT_FALSE(Destroyed(c[0]));
    EXPECT_EQ(-1, container_->GetChildIndex(c[0]));
    EXPECT_FALSE(container_->RemoveChild(c[0]));

    EXPECT_TRUE(container_->RemoveChild(c[1]));
    EXPECT_TRUE(Destroyed(c[1]));

    container_->SetDeletesChildren(false);
    // Only c[2] and c[3] are left by now, so index 0 is c[2].
    EXPECT_TRUE(container_->RemoveChildAt(0));
    EXPECT_FALSE(Destroyed(c[2]));
    EXPECT_FALSE(container_->RemoveChildAt(5));
    EXPECT_FALSE(container_->RemoveChild(nullptr));
    EXPECT_EQ((std::vector<CControlUI*>{c[3]}), Order());
    c[0]->Dispose();
    c[2]->Dispose();
}

TEST_F(ContainerChildren, DestroyingTheContainerDisposesChildrenAtOnce)
{
    auto c = AddChildren(3);
    container_->Dispose();
    // Cleared so that the fixture's owner does not dispose of the container a second time.
    container_.control = nullptr;
    for (TrackedControl* child : c) {
        EXPECT_TRUE(Destroyed(child));
    }
}

// A child reports itself hidden as long as something above it is hidden, and this must also hold
// for one appended while the container is already hidden. Without a window the children have no
// parent pointer to ask, so the state has to come down from the container.
TEST_F(ContainerChildren, ChildOfAHiddenContainerIsHiddenUntilTheContainerShows)
{
    container_->SetShown(false);
    auto c = AddChildren(1);
    EXPECT_FALSE(c[0]->IsShown());
    container_->SetShown(true);
    EXPECT_TRUE(c[0]->IsShown());
    container_->SetShown(false);
    EXPECT_FALSE(c[0]->IsShown());

    // Through a hidden grandparent too.
    auto* outer = new CContainerUI;
    DisposeOnExit<CContainerUI> outerOwner(outer);
    auto* inner = new CContainerUI;
    outer->AppendChild(inner);
    auto* leaf = new TrackedControl;
    inner->AppendChild(leaf);
    outer->SetShown(false);
    EXPECT_FALSE(leaf->IsShown());
    outer->SetShown(true);
    EXPECT_TRUE(leaf->IsShown());
}

TEST_F(ContainerChildren, FindSelectableItemSkipsHiddenDisabledAndOtherControls)
{
    auto* plain = new TrackedControl;
    auto* hidden = new ListItemControl;
    auto* item2 = new ListItemControl;
    auto* disabled = new ListItemControl;
    auto* item4 = new ListItemControl;
    for (CControlUI* child : std::vector<CControlUI*>{plain, hidden, item2, disabled, item4}) {
        container_->AppendChild(child);
    }
    hidden->SetShown(false);
    disabled->SetUsable(false);
    // The list is plain, hidden, item2, disabled, item4. Searching forward from 3 passes the
    // disabled one and finds 4; searching backward from 3 finds 2.
    EXPECT_EQ(2, container_->FindSelectableItem(0, true));
    EXPECT_EQ(4, container_->FindSelectableItem(3, true));
    EXPECT_EQ(2, container_->FindSelectableItem(3, false));
    EXPECT_EQ(4, container_->FindSelectableItem(99, true));   // start clamped to the last
    EXPECT_EQ(2, container_->FindSelectableItem(1, false));   // nothing before: forward from 0
    EXPECT_EQ(2, container_->FindSelectableItem(-5, false));
    item4->SetUsable(false);
    // A forward search does not turn back: item2 at index 2 is still selectable, yet the answer is
    // -1.
    EXPECT_EQ(-1, container_->FindSelectableItem(3, true));
    container_->RemoveAllChildren();
    EXPECT_EQ(-1, container_->FindSelectableItem(0, true));
}

TEST_F(ContainerChildren, AttachingGivesChildrenAndBarsTheContainerAsParent)
{
    auto c = AddChildren(2);
    container_->ApplyAttribute(L"vscrollbar", L"true");
    EXPECT_EQ(nullptr, c[0]->GetParentControl());  // no window yet: the list only
    EXPECT_EQ(nullptr, container_->GetVertScrollBar()->GetParentControl());
    // Attaching sets the parent pointers even when the manager passed in is null.
    container_->AttachManager(nullptr, nullptr, false);
    EXPECT_EQ(container_.get(), c[0]->GetParentControl());
    EXPECT_EQ(container_.get(), c[1]->GetParentControl());
    EXPECT_EQ(container_.get(), container_->GetVertScrollBar()->GetParentControl());
}

TEST_F(ContainerChildren, InterfacesAndTypeName)
{
    EXPECT_STREQ(L"Container", container_->GetTypeName());
    // The lookup returns an untyped pointer, so the cast matters: the IContainerUI part may lie at
    // another address than the object itself. The result must be read back as the type that the
    // name stands for.
    EXPECT_EQ(static_cast<SkinUI::IContainerUI*>(container_.get()), container_->LookupInterface(L"IContainer"));
    EXPECT_EQ(static_cast<void*>(container_.get()), container_->LookupInterface(L"Container"));
    EXPECT_EQ(static_cast<void*>(container_.get()), container_->LookupInterface(L"Control"));
    EXPECT_EQ(nullptr, container_->LookupInterface(L"container"));
}

// In a window, a removed child lives until the current message is done, so a
// control may remove itself from inside its own handler.
TEST(ContainerChildrenInWindow, RemovedChildIsDisposedAfterTheCurrentMessage)
{
    TestHostWindow host(100, 100, false);
    auto* root = new CContainerUI;
    host.manager().AttachRoot(root);
    auto* child = new TrackedControl;
    root->AppendChild(child);
    EXPECT_EQ(root, child->GetParentControl());
    EXPECT_EQ(&host.manager(), child->GetOwnerManager());
    // Removal takes the child off the list but only schedules its disposal, so it is still alive
    // on the next line and goes once messages are pumped.
    EXPECT_TRUE(root->RemoveChild(child));
    EXPECT_FALSE(Destroyed(child));
    EXPECT_TRUE(host.PumpUntil([&] { return Destroyed(child); }, 2000));

    auto* immediate = new TrackedControl;
    root->AppendChild(immediate);
    // With deferral off, RemoveChild disposes before it returns, even in a window.
    root->SetDefersChildDeletion(false);
    root->RemoveChild(immediate);
    EXPECT_TRUE(Destroyed(immediate));
}

}  // namespace
