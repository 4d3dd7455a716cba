/*
 * Applies attributes by name and string value to a container and reads the effect back through its
 * getters. Layout values are stored in the container, scroll bar styles create and configure its
 * bars, and names that it does not handle end up in the control it derives from. No window is
 * needed for any of this.
 */
#include <gtest/gtest.h>

#include "support/probe_control.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CContainerUI;
using testing_support::DisposeOnExit;

namespace {

TEST(ContainerAttributes, InsetPaddingAndMouseChild)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    container->ApplyAttribute(L"inset", L"1,2,3,4");
    const RECT inset = container->GetInsetRect();
    EXPECT_EQ(1, inset.left);
    EXPECT_EQ(2, inset.top);
    EXPECT_EQ(3, inset.right);
    EXPECT_EQ(4, inset.bottom);
    container->ApplyAttribute(L"inset", L"7");  // a short value leaves the rest 0
    EXPECT_EQ(7, container->GetInsetRect().left);
    EXPECT_EQ(0, container->GetInsetRect().bottom);

    container->ApplyAttribute(L"childpadding", L"6");
    EXPECT_EQ(6, container->GetChildSpacing());
    // A negative spacing is clamped to 0; it is not ignored, or the 6 set before would remain.
    container->ApplyAttribute(L"childpadding", L"-3");
    EXPECT_EQ(0, container->GetChildSpacing());

    EXPECT_TRUE(container->ChildrenAcceptMouse());
    // Only the exact spelling "true" counts as true, so "True" switches the children's mouse input
    // off.
    container->ApplyAttribute(L"mousechild", L"True");
    EXPECT_FALSE(container->ChildrenAcceptMouse());
    container->ApplyAttribute(L"mousechild", L"true");
    EXPECT_TRUE(container->ChildrenAcceptMouse());
}

TEST(ContainerAttributes, AlignmentsTakeOnlyTheirNames)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    // The rows share one container and build on each other: childalign is back at 0 before
    // childvalign starts, so each row also shows that the other axis did not change. "middle"
    // means the same as "center" on one axis and "vcenter" on the other.
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        int horizontal;
        int vertical;
    } steps[] = {
        {L"childalign", L"center", 1, 0}, {L"childalign", L"middle", 1, 0}, {L"childalign", L"right", 2, 0},
        {L"childalign", L"left", 0, 0},   {L"childvalign", L"vcenter", 0, 4}, {L"childvalign", L"middle", 0, 4},
        {L"childvalign", L"bottom", 0, 8}, {L"childvalign", L"top", 0, 0},
    };
    for (const auto& step : steps) {
        container->ApplyAttribute(step.name, step.value);
        EXPECT_EQ(step.horizontal, container->GetChildHorzAlign()) << step.value;
        EXPECT_EQ(step.vertical, container->GetChildVertAlign()) << step.value;
    }
}

TEST(ContainerAttributes, ScrollBarStylesConfigureAndStyleTheBars)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    // The value is an attribute list of its own, meant for the bar. Applying it creates the
    // vertical bar and leaves the horizontal one absent.
    container->ApplyAttribute(L"vscrollbarstyle", L"width=\"12\" showbutton1=\"true\" linesize=\"3\"");
    ASSERT_NE(nullptr, container->GetVertScrollBar());
    EXPECT_EQ(nullptr, container->GetHorzScrollBar());
    EXPECT_EQ(12, container->GetVertScrollBar()->GetFixedCx());
    EXPECT_TRUE(container->GetVertScrollBar()->IsFirstButtonShown());
    EXPECT_EQ(3, container->GetVertScrollBar()->GetLineSize());

    container->ApplyAttribute(L"hscrollbarstyle", L"height=\"9\"");
    ASSERT_NE(nullptr, container->GetHorzScrollBar());
    EXPECT_EQ(9, container->GetHorzScrollBar()->GetFixedCy());
    EXPECT_TRUE(container->GetHorzScrollBar()->IsHorizontal());
    EXPECT_EQ(12, container->GetVertScrollBar()->GetFixedCx());  // the vertical bar is kept as it was

    // The container passes its mouse setting on to both bars, so they cannot keep taking input by
    // themselves.
    container->ApplyAttribute(L"mouse", L"false");
    EXPECT_FALSE(container->GetVertScrollBar()->AcceptsMouse());
    EXPECT_FALSE(container->GetHorzScrollBar()->AcceptsMouse());
    EXPECT_FALSE(container->AcceptsMouse());
}

TEST(ContainerAttributes, OthersGoToTheControl)
{
    DisposeOnExit<CContainerUI> container(new CContainerUI);
    // One string carries several attributes, and each has to reach the control part under its own
    // name.
    container->ApplyAttributeString(L"name=\"box\" width=\"40\" visible=\"false\"");
    EXPECT_TRUE(container->GetControlName() == L"box");
    EXPECT_EQ(40, container->GetFixedCx());
    EXPECT_FALSE(container->IsShown());
}

}  // namespace
