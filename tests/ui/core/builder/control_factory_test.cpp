/*
 * Checks how a tag name from layout markup turns into a control. CanonicalControlTag maps a
 * written tag to the spelling of its table, CreateCoreControl makes the framework's own classes,
 * and CreateRegisteredControl tries those first and turns to the registered creators only when
 * they cannot help. The last test reads a list of offered tags that is shared through the builder
 * probes, so it registers the recording creator and empties that list before it creates anything.
 */
#include "ui/core/builder/control_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/builder_probes.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

using testing_support::OfferedToCreator;

struct TagCase {
    const wchar_t* written;
    const wchar_t* canonical;  // null: not a tag of the table
};

// The answer has the table's own casing, so sliderEX comes back as Sliderex. GifAnim must match
// exactly: GIFANIM gives null where BUTTON gives Button. Butto and Buttons rule out a match on a
// prefix or on a longer word.
TEST(ControlFactory, MatchesTagsIgnoringCaseExceptGifAnim)
{
    const TagCase cases[] = {
        {L"Button", L"Button"},
        {L"bUTTON", L"Button"},
        {L"BUTTON", L"Button"},
        {L"vbox", L"VBox"},
        {L"HBOX", L"HBox"},
        {L"verticallayout", L"VerticalLayout"},
        {L"HorizontalLayout", L"HorizontalLayout"},
        {L"combobox", L"ComboBox"},
        {L"Combo", L"Combo"},
        {L"tree", L"Tree"},
        {L"TREEVIEW", L"TreeView"},
        {L"sliderEX", L"Sliderex"},
        {L"listcontainerelement", L"ListContainerElement"},
        {L"childlayout", L"ChildLayout"},
        {L"scrollbar", L"ScrollBar"},
        {L"GifAnim", L"GifAnim"},
        {L"gifanim", nullptr},
        {L"GIFANIM", nullptr},
        {L"Gifanim", nullptr},
        {L"Buttons", nullptr},
        {L"Butto", nullptr},
        {L"", nullptr},
        {L"Image", nullptr},
        {L"Include", nullptr},
        {L"TreeNode", nullptr},
    };
    for (const TagCase& c : cases) {
        const wchar_t* canonical = CanonicalControlTag(c.written);
        if (c.canonical == nullptr) {
            EXPECT_EQ(canonical, nullptr) << std::wstring(c.written);
        } else {
            ASSERT_NE(canonical, nullptr) << std::wstring(c.written);
            EXPECT_STREQ(canonical, c.canonical) << std::wstring(c.written);
        }
    }
    EXPECT_EQ(CanonicalControlTag(nullptr), nullptr);
}

struct CoreCase {
    const wchar_t* tag;
    const wchar_t* interfaceName;  // what the made control answers to LookupInterface
    // Null skips the type name check for that row.
    const wchar_t* typeName;
};

TEST(ControlFactory, MakesTheFrameworksOwnClasses)
{
    const CoreCase cases[] = {
        {L"control", L"Control", L"Control"},
        {L"CONTAINER", L"IContainer", L"Container"},
        {L"VerticalLayout", L"VerticalLayout", nullptr},
        {L"vbox", L"VerticalLayout", nullptr},
        {L"HorizontalLayout", L"HorizontalLayout", nullptr},
        {L"HBox", L"HorizontalLayout", nullptr},
        {L"TileLayout", L"TileLayout", nullptr},
        {L"ScrollBar", L"ScrollBar", L"ScrollBar"},
    };
    for (const CoreCase& c : cases) {
        CControlUI* control = CreateCoreControl(c.tag);
        ASSERT_NE(control, nullptr) << std::wstring(c.tag);
        EXPECT_NE(control->LookupInterface(c.interfaceName), nullptr) << std::wstring(c.tag);
        if (c.typeName != nullptr) {
            EXPECT_STREQ(control->GetTypeName(), c.typeName) << std::wstring(c.tag);
        }
        // The test owns what CreateCoreControl returns and has to dispose of it.
        control->Dispose();
    }
}

// Knowing a tag and making its control are separate steps: Button has a canonical name in the
// first test, yet CreateCoreControl answers null for it, just as it does for a tag that means
// nothing.
TEST(ControlFactory, LeavesTheControlsLibrarysTagsToTheCreators)
{
    for (const wchar_t* tag : {L"Button", L"Label", L"TabLayout", L"GifAnim", L"Edit", L"Nothing"}) {
        EXPECT_EQ(CreateCoreControl(tag), nullptr) << std::wstring(tag);
    }
}

TEST(ControlFactory, AsksTheCreatorsInOrderOnlyForTagsTheTableCannotMake)
{
    testing_support::RegisterRecordingCreator();
    // The layout builder tests fill the same list, so leftovers would upset the size check below.
    OfferedToCreator().clear();

    // The deleter calls Dispose, so the control is released even when a failed ASSERT leaves the
    // test early.
    std::unique_ptr<CControlUI, void (*)(CControlUI*)> core(CreateRegisteredControl(L"Control"),
                                                            [](CControlUI* c) { c->Dispose(); });
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(OfferedToCreator().empty());

    std::unique_ptr<CControlUI, void (*)(CControlUI*)> leaf(CreateRegisteredControl(L"lEaF"),
                                                            [](CControlUI* c) { c->Dispose(); });
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf->GetTypeName(), L"RecordingControl");
    EXPECT_EQ(CreateRegisteredControl(L"gifanim"), nullptr);
    ASSERT_EQ(OfferedToCreator().size(), 2u);
    EXPECT_EQ(OfferedToCreator()[0], L"lEaF");  // offered as written
    EXPECT_EQ(OfferedToCreator()[1], L"gifanim");

    const auto& creators = CUIManager::ControlCreators();
    EXPECT_FALSE(creators.empty());
    CUIManager::AddControlCreator(nullptr);
    EXPECT_EQ(CUIManager::ControlCreators().size(), creators.size());
}

}  // namespace
}  // namespace SkinUI
