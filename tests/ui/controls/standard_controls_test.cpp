/*
 * Checks the factory that turns a layout tag into a control, and its registration with the UI
 * manager. Tags are matched without regard to case, and an unknown tag yields null.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/probe_control.h"
#include "ui/controls/standard_controls.h"
#include "ui/core/manager/ui_manager.h"

namespace {

TEST(StandardControls, CreatesEachTagWhateverItsCase)
{
    const struct {
        const wchar_t* tag;
        const wchar_t* type;
    } cases[] = {
        {L"Label", L"Label"},       {L"label", L"Label"},         {L"Button", L"Button"},
        {L"BUTTON", L"Button"},     {L"Option", L"Option"},       {L"CheckBox", L"CheckBox"},
        {L"checkbox", L"CheckBox"}, {L"Progress", L"Progress"},
    };
    for (const auto& c : cases) {
        SkinUI::CControlUI* control = SkinUI::CreateStandardControl(c.tag);
        // Stops the test on null, before the guard and the type check use the pointer.
        ASSERT_NE(control, nullptr) << std::wstring(c.tag).c_str();
        testing_support::DisposeOnExit<SkinUI::CControlUI> guard(control);
        EXPECT_STREQ(control->GetTypeName(), c.type);
    }
}

TEST(StandardControls, OtherTagsAreNotOurs)
{
    // "Labels" and "Lab" show that the whole tag must match, not a prefix.
    for (const wchar_t* tag : {L"", L"Edit", L"Labels", L"Lab", L"VerticalLayout", L"HXImageControl"}) {
        EXPECT_EQ(SkinUI::CreateStandardControl(tag), nullptr) << std::wstring(tag).c_str();
    }
    EXPECT_EQ(SkinUI::CreateStandardControl(nullptr), nullptr);
}

TEST(StandardControls, RegistersOneCreatorHoweverOftenCalled)
{
    SkinUI::RegisterStandardControls();
    SkinUI::RegisterStandardControls();
    const auto& creators = SkinUI::CUIManager::ControlCreators();
    // Counts this one function instead of the list's length, so creators registered elsewhere do
    // not disturb the result.
    EXPECT_EQ(std::count(creators.begin(), creators.end(), &SkinUI::CreateStandardControl), 1);
}

}  // namespace
