/*
 * Checks how controls turn a requested rectangle into their bounds, and how floating, covers,
 * visibility and focus follow from that. SetBounds drives most of it: it corrects inverted edges,
 * derives the fixed values of floating children, places the cover and clears the relayout mark.
 * Tests that need relayout, focus or anchors hang the tree on a manager without a window, while
 * the others use a loose control to show what happens without one. A cover is tied to its host,
 * which passes on its manager, visibility, virtual window name and movement.
 */
#include <gtest/gtest.h>

#include "support/probe_control.h"
#include "support/rect_checks.h"

using SkinUI::CControlUI;
using SkinUI::CUIManager;
using testing_support::DisposeOnExit;
using testing_support::ExpectRect;
using testing_support::ProbeContainer;
using testing_support::ProbeControl;

namespace {

TEST(ControlGeometry, SetBoundsRaisesRightAndBottomToLeftAndTop)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->SetBounds(RECT{10, 20, 5, 8});
    // The right edge 5 lies left of 10 and the bottom 8 above 20, so both are raised and the size
    // becomes 0 rather than negative.
    ExpectRect(RECT{10, 20, 10, 20}, control->GetBounds());
    EXPECT_EQ(0, control->GetBoundsWidth());
}

// A new control starts out marked. SetBounds clears the mark only when there is a manager, and a
// change of text sets it again.
TEST(ControlGeometry, NeedsRelayoutIsClearedOnlyWithAManager)
{
    DisposeOnExit<ProbeControl> loose(new ProbeControl);
    loose->SetBounds(RECT{0, 0, 10, 10});
    EXPECT_TRUE(loose->NeedsRelayout());

    CUIManager manager;
    auto* root = new ProbeContainer;
    manager.AttachRoot(root);
    root->SetBounds(RECT{0, 0, 10, 10});
    EXPECT_FALSE(root->NeedsRelayout());
    root->SetDisplayText(L"a");
    EXPECT_TRUE(root->NeedsRelayout());
}

TEST(ControlGeometry, FloatingChildDerivesItsFixedValuesFromTheAnchors)
{
    CUIManager manager;
    auto* root = new ProbeContainer;
    auto* child = new ProbeControl;
    root->Add(child);
    manager.AttachRoot(root);
    root->SetBounds(RECT{100, 50, 300, 150});  // 200 x 100
    child->SetFloatAnchors(0.5, 0.5, 1.0, 0.0);
    child->SetFloating(true);
    // For a floating child the rectangle is relative to the parent, so the parent's origin (100,
    // 50) is added to give the final bounds.
    child->SetBounds(RECT{110, 60, 220, 90});
    ExpectRect(RECT{210, 110, 320, 140}, child->GetBounds());
    EXPECT_EQ(110 - 100, child->GetFixedOffset().cx);  // left - trunc(0.5 x 200)
    EXPECT_EQ(60 - 50, child->GetFixedOffset().cy);
    // The right anchor stands at 1.0 x 200 and the fixed offset is 10, so the width is 220 - 10 -
    // 200 = 10. The height works the same way with a bottom anchor of 0: 90 - 10 = 80.
    EXPECT_EQ(220 - 10 - 200, child->GetFixedCx());
    EXPECT_EQ(90 - 10 - 0, child->GetFixedCy());
    ExpectRect(RECT{110, 60, 220, 90}, child->GetBoundsInParent());
}

TEST(ControlGeometry, FloatingControlWithoutParentKeepsItsPosition)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->SetBounds(RECT{1, 2, 3, 4});
    control->SetFloating(true);
    // Floating needs a parent to measure against; without one the request is dropped and the
    // earlier bounds remain.
    control->SetBounds(RECT{50, 50, 60, 60});
    ExpectRect(RECT{1, 2, 3, 4}, control->GetBounds());
}

TEST(ControlGeometry, CoverTakesTheRequestedRectangleClampedToItsLimits)
{
    CUIManager manager;
    auto* host = new ProbeContainer;
    manager.AttachRoot(host);
    auto* cover = new ProbeControl;
    cover->SetMaxCx(40);
    cover->SetMinCy(80);
    host->SetCoverControl(cover);
    EXPECT_EQ(host, cover->GetParentControl());
    EXPECT_EQ(&manager, cover->GetOwnerManager());
    host->SetBounds(RECT{10, 10, 110, 60});
    // The cover starts from the host's 100 x 50. Its maximum width cuts 100 to 40 and its minimum
    // height raises 50 to 80, so it reaches below the host's own bottom edge.
    ExpectRect(RECT{10, 10, 50, 90}, cover->GetBounds());

    host->OffsetBounds(5, 7);
    ExpectRect(RECT{15, 17, 115, 67}, host->GetBounds());
    ExpectRect(RECT{15, 17, 55, 97}, cover->GetBounds());
}

TEST(ControlGeometry, FloatingCoverIsPlacedByItsAnchorsInsideItsHost)
{
    CUIManager manager;
    auto* host = new ProbeContainer;
    manager.AttachRoot(host);
    auto* cover = new ProbeControl;
    cover->SetFloatAnchors(1.0, 0.0, 1.0, 0.0);
    cover->SetFloating(true);
    // With the left anchor at 1.0 the offset counts from the host's right edge, so a negative
    // value moves the cover inwards. Everything is set before the host gets its bounds, because
    // that is when the cover is placed.
    cover->SetFixedOffset(-20, 4);
    cover->SetFixedCx(16);
    cover->SetFixedCy(16);
    host->SetCoverControl(cover);
    host->SetBounds(RECT{100, 100, 300, 200});
    // (200 - 20, 4) relative to the host, 16 x 16.
    ExpectRect(RECT{280, 104, 296, 120}, cover->GetBounds());
}

TEST(ControlGeometry, CoverOnAControlWithoutManagerDoesNotCrash)
{
    auto* parent = new ProbeContainer;
    DisposeOnExit<ProbeContainer> owner(parent);
    auto* host = new ProbeControl;
    parent->Add(host);
    auto* cover = new ProbeControl;
    host->SetCoverControl(cover);
    EXPECT_EQ(host, cover->GetParentControl());
    EXPECT_EQ(nullptr, cover->GetOwnerManager());
    host->SetShown(false);
    EXPECT_FALSE(cover->IsShown());
    host->SetShown(true);
    EXPECT_TRUE(cover->IsShown());
    host->SetVirtualWindowName(L"pane");
    EXPECT_STREQ(L"pane", cover->GetVirtualWindowName().GetData());

    // Attaching the host later gives the cover the manager too.
    CUIManager manager;
    manager.InitControls(parent, nullptr);
    EXPECT_EQ(&manager, cover->GetOwnerManager());
    manager.InitControls(nullptr, nullptr);
    // The manager is declared after the owner and is therefore destroyed first, although the cover
    // has been given a pointer to it. The tree is disposed here while the manager is still alive,
    // and the holder is emptied so that it does not dispose the parent a second time.
    owner.control = nullptr;  // the manager never owned it; dispose by hand
    parent->Dispose();
}

TEST(ControlGeometry, ReplacingTheCoverDisposesTheOldOne)
{
    CUIManager manager;
    auto* host = new ProbeContainer;
    manager.AttachRoot(host);
    bool destroyed = false;
    struct Watcher {
        bool* flag;
        bool OnGone(void*) { *flag = true; return true; }
    } watcher{&destroyed};
    auto* first = new ProbeControl;
    first->OnDestroy.Add(SkinUI::CDelegate<Watcher, Watcher>(&watcher, &Watcher::OnGone));
    host->SetCoverControl(first);
    // Setting the cover that is already in place must not count as a replacement, or the host
    // would be left with a disposed control.
    host->SetCoverControl(first);
    EXPECT_FALSE(destroyed);
    host->SetCoverControl(new ProbeControl);
    EXPECT_TRUE(destroyed);
    host->SetCoverControl(nullptr);
    EXPECT_EQ(nullptr, host->GetCoverControl());
}

// Three ways of hiding differ in what they do to focus: SetShown(false) and
// SetInheritedShown(false) both take it away, while SetShownKeepFocus(false) hides the control and
// leaves the focus with it.
TEST(ControlGeometry, HiddenParentHidesCoverAndMovesFocusAway)
{
    CUIManager manager;
    auto* root = new ProbeContainer;
    auto* child = new ProbeControl;
    root->Add(child);
    manager.AttachRoot(root);
    child->TakeFocus();
    ASSERT_EQ(child, manager.FocusedControl());
    child->SetShown(false);
    EXPECT_EQ(nullptr, manager.FocusedControl());
    EXPECT_FALSE(child->HasFocus());

    child->SetShown(true);
    child->TakeFocus();
    ASSERT_EQ(child, manager.FocusedControl());
    child->SetShownKeepFocus(false);
    EXPECT_EQ(child, manager.FocusedControl());
    child->SetInheritedShown(false);
    EXPECT_EQ(nullptr, manager.FocusedControl());
}

// Setting bounds on the root serves to clear its mark between steps. The text setter compares with
// the current text and does nothing when it is equal; the width setter marks the root even for an
// unchanged 5.
TEST(ControlGeometry, SameTextTwiceRelayoutsOnceButSameWidthTwiceRelayoutsTwice)
{
    CUIManager manager;
    auto* root = new ProbeContainer;
    auto* child = new ProbeControl;
    root->Add(child);
    manager.AttachRoot(root);
    root->SetBounds(RECT{0, 0, 10, 10});
    child->SetDisplayText(L"x");
    EXPECT_TRUE(root->NeedsRelayout());
    root->SetBounds(RECT{0, 0, 10, 10});
    child->SetDisplayText(L"x");
    EXPECT_FALSE(root->NeedsRelayout());
    child->SetFixedCx(5);
    root->SetBounds(RECT{0, 0, 10, 10});
    child->SetFixedCx(5);
    EXPECT_TRUE(root->NeedsRelayout());
}

TEST(ControlGeometry, MeasureSizeAnswersTheFixedSize)
{
    DisposeOnExit<ProbeControl> control(new ProbeControl);
    control->SetFixedCx(30);
    control->SetFixedCy(12);
    // The available 500 x 500 has no influence here; the fixed size is returned as it is.
    const SIZE size = control->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(30, size.cx);
    EXPECT_EQ(12, size.cy);
    EXPECT_EQ(control.get(), control->LookupInterface(L"Control"));
    // Interface names are compared with case, so the lower-case form finds nothing.
    EXPECT_EQ(nullptr, control->LookupInterface(L"control"));
    EXPECT_STREQ(L"Control", control->GetTypeName());
}

}  // namespace
