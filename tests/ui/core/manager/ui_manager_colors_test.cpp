/*
 * Checks the window colours of CUIManager, which start from values shared by the managers and can
 * be replaced for one of them alone. The kSlots table ties each colour's setter and getter to its
 * starting value, and every test loops over it. Shared values outlive a manager, so the test that
 * changes them writes the starting value back at the end of each round; the other tests rely on
 * that.
 */
#include <gtest/gtest.h>

#include "ui/core/manager/ui_manager.h"

namespace {

using SkinUI::CUIManager;

struct ColorSlot {
    const char* name;
    void (CUIManager::*set)(DWORD, bool);
    DWORD (CUIManager::*get)() const;
    DWORD initial;
};

const ColorSlot kSlots[] = {
    {"disabled", &CUIManager::SetDisabledFontColor, &CUIManager::DisabledFontColor, 0xFFA7A6AA},
    {"text", &CUIManager::SetDefaultFontColor, &CUIManager::DefaultFontColor, 0xFF000000},
    {"link", &CUIManager::SetLinkFontColor, &CUIManager::LinkFontColor, 0xFF0000FF},
    {"link hover", &CUIManager::SetLinkHoverFontColor, &CUIManager::LinkHoverFontColor, 0xFFD3215F},
    {"selected", &CUIManager::SetSelectedColor, &CUIManager::SelectedColor, 0xFFBAE4FF},
};

TEST(ManagerColors, EveryWindowStartsWithTheSharedColours)
{
    CUIManager manager;
    for (const ColorSlot& slot : kSlots) {
        EXPECT_EQ((manager.*slot.get)(), slot.initial) << slot.name;
    }
}

TEST(ManagerColors, AWindowsOwnColourChangesOnlyThatWindow)
{
    CUIManager manager;
    for (const ColorSlot& slot : kSlots) {
        (manager.*slot.set)(0xFF123456, false);
        EXPECT_EQ((manager.*slot.get)(), 0xFF123456u) << slot.name;
        // A manager built after the change still gets the starting value, so passing false left
        // the shared colour alone.
        CUIManager later;
        EXPECT_EQ((later.*slot.get)(), slot.initial) << slot.name;
    }
}

TEST(ManagerColors, ASharedColourMovesTheWindowsStillOnItAndTheWindowsToCome)
{
    for (const ColorSlot& slot : kSlots) {
        // This one has no colour of its own, so it shows whatever the shared value is.
        CUIManager following;
        CUIManager own;
        (own.*slot.set)(0xFF010203, false);
        (following.*slot.set)(0xFFABCDEF, true);
        EXPECT_EQ((following.*slot.get)(), 0xFFABCDEFu) << slot.name;
        CUIManager later;
        EXPECT_EQ((later.*slot.get)(), 0xFFABCDEFu) << slot.name;
        // A window with its own colour keeps it, even when it sets the shared one.
        (own.*slot.set)(0xFF445566, true);
        EXPECT_EQ((own.*slot.get)(), 0xFF010203u) << slot.name;
        CUIManager latest;
        EXPECT_EQ((latest.*slot.get)(), 0xFF445566u) << slot.name;
        (latest.*slot.set)(slot.initial, true);
    }
}

}  // namespace
