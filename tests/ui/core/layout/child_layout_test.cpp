#include "ui/core/layout/child_layout_ui.h"

#include <gtest/gtest.h>

#include "ui/core/builder/layout_builder.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

struct BuiltTree {
    explicit BuiltTree(const wchar_t* markup)
    {
        CLayoutBuilder builder;
        root = builder.Create(CUIStringOrId(markup), nullptr, nullptr, &manager);
        if (root != nullptr) {
            manager.AttachRoot(root);
        }
    }
    ~BuiltTree()
    {
        manager.AttachRoot(nullptr);
    }
    CChildLayoutUI* Child()
    {
        return static_cast<CChildLayoutUI*>(manager.ControlByName(L"child")->LookupInterface(L"ChildLayout"));
    }

    CUIManager manager;
    CControlUI* root = nullptr;
};

void StoreChildLayout()
{
    const char layout[] = "<Window><HorizontalLayout name=\"childContent\"><Control name=\"childLeaf\"/>"
                          "</HorizontalLayout></Window>";
    CUIManager::StoreSkinFile(L"child_layout/content.xml", reinterpret_cast<const BYTE*>(layout),
                              sizeof(layout) - 1);
}

TEST(ChildLayout, BuildsItsFileWhenAttachedAndItsNamesJoinTheWindow)
{
    StoreChildLayout();
    BuiltTree tree(L"<Window><VerticalLayout><ChildLayout name=\"child\" xmlfile=\"child_layout\\content.xml\"/>"
                   L"</VerticalLayout></Window>");
    ASSERT_NE(tree.root, nullptr);
    CChildLayoutUI* child = tree.Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetChildLayoutFile(), L"child_layout\\content.xml");
    ASSERT_EQ(child->GetChildCount(), 1);
    EXPECT_EQ(child->GetChildAt(0), tree.manager.ControlByName(L"childContent"));
    EXPECT_NE(tree.manager.ControlByName(L"childLeaf"), nullptr);
    EXPECT_EQ(child->GetChildAt(0)->GetParentControl(), child);
}

TEST(ChildLayout, TakesNoChildrenFromTheLayoutThatHoldsIt)
{
    StoreChildLayout();
    BuiltTree tree(L"<Window><VerticalLayout><ChildLayout name=\"child\" xmlfile=\"child_layout/content.xml\">"
                   L"<Control name=\"written\"/></ChildLayout></VerticalLayout></Window>");
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.Child()->LookupInterface(L"IContainer"), nullptr);
    EXPECT_EQ(tree.Child()->LookupInterface(L"Container"), nullptr);
    EXPECT_EQ(tree.manager.ControlByName(L"written"), nullptr);
    EXPECT_EQ(tree.Child()->GetChildCount(), 1);
    EXPECT_STREQ(tree.Child()->GetTypeName(), L"ChildLayout");
}

TEST(ChildLayout, AFileThatCannotBeBuiltOrNoFileLeavesItEmpty)
{
    for (const wchar_t* markup :
         {L"<Window><VerticalLayout><ChildLayout name=\"child\" xmlfile=\"child_layout/missing.xml\"/>"
          L"</VerticalLayout></Window>",
          L"<Window><VerticalLayout><ChildLayout name=\"child\" xmlfile=\"\"/></VerticalLayout></Window>",
          L"<Window><VerticalLayout><ChildLayout name=\"child\"/></VerticalLayout></Window>"}) {
        BuiltTree tree(markup);
        ASSERT_NE(tree.root, nullptr);
        EXPECT_EQ(tree.Child()->GetChildCount(), 0);
    }
}

}  // namespace
}  // namespace SkinUI
