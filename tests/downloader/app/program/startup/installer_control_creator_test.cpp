// The installer's control creator answers exactly one tag, and a layout that
// uses it gets the picture control while near-miss tags are skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloader/app/picture/hx_image_control.h"
#include "downloader/app/program/startup/installer_control_creator.h"
#include "downloader/app/program/startup/installer_startup.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace {

// Checks which tags createInstallerControl answers, first by calling it directly and then through
// a layout. Registration puts the function in the framework's process-wide list of creators, and
// the layout test registers before it builds so that it also passes when run alone.
struct CreatorCase {
    const wchar_t* tag;
    bool makesPicture;
};

TEST(InstallerControlCreatorTest, MakesThePictureControlForItsExactTagOnly)
{
    const std::vector<CreatorCase> cases = {
        {L"HXImageControl", true},  {L"hximagecontrol", false}, {L"HXIMAGECONTROL", false},
        {L"HXImageControlX", false}, {L"HXImageContro", false},   {L" HXImageControl", false},
        {L"", false},                {L"Label", false},
    };
    for (const CreatorCase& c : cases) {
        SkinUI::CControlUI* control = createInstallerControl(c.tag);
        // The cast of a null control is null too, so a refused tag and a control of another type
        // both count as no picture. The tag's length is printed to tell the cases apart.
        EXPECT_EQ(c.makesPicture, dynamic_cast<HXImageControl*>(control) != nullptr) << std::wstring(c.tag).size();
        if (control != nullptr) {
            control->Dispose();
        }
    }
    EXPECT_EQ(nullptr, createInstallerControl(nullptr));
}

TEST(InstallerControlCreatorTest, RegisteringTwiceListsTheCreatorOnce)
{
    installer::registerInstallerControls();
    installer::registerInstallerControls();
    int listed = 0;
    // The list may hold other creators, so only entries equal to this function are counted.
    for (SkinUI::UIControlCreator creator : SkinUI::CUIManager::ControlCreators()) {
        listed += creator == &createInstallerControl ? 1 : 0;
    }
    EXPECT_EQ(1, listed);
}

TEST(InstallerControlCreatorTest, LayoutGetsThePictureAndSkipsNearMissTags)
{
    installer::registerInstallerControls();
    auto* root = new SkinUI::CContainerUI();
    SkinUI::CLayoutBuilder builder;
    builder.Create(SkinUI::CUIStringOrId(L"<Window><HXImageControl name=\"icon\"/><hximagecontrol name=\"lower\"/>"
                                         L"<HXImageControls name=\"longer\"/><Label name=\"text\"/></Window>"),
                   nullptr, nullptr, nullptr, root);
    std::vector<std::wstring> names;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        names.push_back(root->GetChildAt(i)->GetControlName().GetData());
    }
    // The children must be exactly these two, in markup order: a near-miss tag leaves no
    // placeholder behind. Label comes from the builder, since the creator does not make it. The
    // assertion also guards the GetChildAt(0) below.
    ASSERT_EQ((std::vector<std::wstring>{L"icon", L"text"}), names);
    EXPECT_NE(nullptr, dynamic_cast<HXImageControl*>(root->GetChildAt(0)));
    root->Dispose();
}

}  // namespace
