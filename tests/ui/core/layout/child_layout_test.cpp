/*
 * Checks a layout that fills itself from a separate XML file. Setting xmlfile merely stores the
 * path; the file is read when a window's manager initialises the control, and that loading takes
 * the place of the normal init event. The tests therefore write a temporary file, attach a tree to
 * a real window, let its messages run out and then look at the children, their bounds and the
 * screen. Missing, malformed and empty file names are covered too, as is a child layout created
 * from markup by the builder.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/hang_guard.h"
#include "support/probe_control.h"
#include "support/rect_compare.h"
#include "support/test_host_window.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/layout/child_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"

using SkinUI::CChildLayoutUI;
using SkinUI::CControlUI;
using SkinUI::CLayoutBuilder;
using SkinUI::CUIStringOrId;
using SkinUI::CVerticalLayoutUI;
using testing_support::DisposeOnExit;
using testing_support::SameRect;
using testing_support::TestHostWindow;
using testing_support::kEventHangGuardMs;

namespace {

// A layout file in the temporary folder, removed with the object. Its name
// carries the process id: the tests of this file run at once, each in its own
// process, and must not remove each other's file.
class LayoutFile {
public:
    // The temporary folder comes back with a trailing backslash, so the file name is appended
    // directly. Binary mode writes the content byte for byte, without turning line feeds into CR
    // LF.
    LayoutFile(const wchar_t* name, const char* content)
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
        FILE* file = _wfopen(path_.c_str(), L"wb");
        if (file != nullptr) {
            fputs(content, file);
            fclose(file);
        }
    }
    // The file has to exist until the layout has loaded it, so tests keep this object alive past
    // the attaching of the root.
    ~LayoutFile() { DeleteFileW(path_.c_str()); }
    // A copy would delete the same file a second time, possibly while the other object still needs
    // it.
    LayoutFile(const LayoutFile&) = delete;
    LayoutFile& operator=(const LayoutFile&) = delete;

    const wchar_t* path() const { return path_.c_str(); }

private:
    std::wstring path_;
};

// One named row with a 40-pixel control and one without a width. Only the row has a colour, so it
// shows through both.
constexpr char kRowLayout[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Window>\n"
    "  <HorizontalLayout name=\"row\" bkcolor=\"#FF102030\">\n"
    "    <Control width=\"40\"/><Control/>\n"
    "  </HorizontalLayout>\n"
    "</Window>\n";

// Counts the init events it sees.
struct InitCounter {
    bool Count(void*)
    {
        ++count;
        // Returning false would stop the delegates added after this one.
        return true;
    }
    int count = 0;
};

// A root holding one child layout, attached to a real window's manager (which
// initialises the child layout), then laid out.
struct HostedChildLayout {
    // The handler, the optional earlier child and the file name are all set before AttachRoot,
    // because attaching triggers the loading. Anything set later would miss it.
    explicit HostedChildLayout(const wchar_t* file, CControlUI* before = nullptr) : host(200, 100)
    {
        auto* root = new CVerticalLayoutUI;
        child = new CChildLayoutUI;
        child->OnInit.Add(SkinUI::CDelegate<InitCounter, InitCounter>(&inits, &InitCounter::Count));
        if (before != nullptr) {
            child->AppendChild(before);
        }
        child->ApplyAttribute(L"xmlfile", file);
        root->AppendChild(child);
        host.manager().AttachRoot(root);
        host.Repaint();
        // EXPECT is needed here: a fatal ASSERT returns from the function, which GoogleTest does
        // not support in a constructor.
        EXPECT_TRUE(host.PumpUntilIdle(kEventHangGuardMs));
    }

    TestHostWindow host;
    CChildLayoutUI* child = nullptr;
    InitCounter inits;
};

TEST(ChildLayout, AnswersOnlyItsOwnName)
{
    DisposeOnExit<CChildLayoutUI> layout(new CChildLayoutUI);
    EXPECT_STREQ(layout->GetTypeName(), L"ChildLayout");
    EXPECT_EQ(layout->LookupInterface(L"ChildLayout"), static_cast<void*>(layout.get()));
    // Although it holds children, the child layout does not answer to the container names. Code
    // that looks for it has to ask for ChildLayout, or for Control as the general name.
    EXPECT_EQ(layout->LookupInterface(L"Container"), nullptr);
    EXPECT_EQ(layout->LookupInterface(L"IContainer"), nullptr);
    EXPECT_NE(layout->LookupInterface(L"Control"), nullptr);
}

TEST(ChildLayout, StoresTheFileAndLoadsNothingBeforeItIsInitialised)
{
    LayoutFile file(L"vantor_child_row.xml", kRowLayout);
    DisposeOnExit<CChildLayoutUI> layout(new CChildLayoutUI);
    layout->ApplyAttribute(L"xmlfile", file.path());
    EXPECT_STREQ(layout->GetChildLayoutFile().GetData(), file.path());
    // The file exists and is valid, so having no children shows that loading is put off, not that
    // it failed.
    EXPECT_EQ(layout->GetChildCount(), 0);
}

TEST(ChildLayout, LoadsItsFileWhenAttachedAndLaysTheTreeOut)
{
    LayoutFile file(L"vantor_child_row.xml", kRowLayout);
    HostedChildLayout hosted(file.path());
    // The file's Window element does not become a control itself; the row inside it is the direct
    // child.
    ASSERT_EQ(hosted.child->GetChildCount(), 1);
    CControlUI* row = hosted.child->GetChildAt(0);
    EXPECT_STREQ(row->GetTypeName(), L"HorizontalLayout");
    EXPECT_EQ(row->GetParentControl(), hosted.child);
    // Finding the row by name shows that the loaded controls are registered with the window's
    // manager as well as placed in the tree.
    EXPECT_EQ(hosted.host.manager().ControlByName(L"row"), row);
    EXPECT_PRED2(SameRect, row->GetBounds(), (RECT{0, 0, 200, 100}));
    auto* rowContainer = static_cast<SkinUI::IContainerUI*>(row->LookupInterface(L"IContainer"));
    ASSERT_NE(rowContainer, nullptr);
    ASSERT_EQ(rowContainer->GetChildCount(), 2);
    EXPECT_PRED2(SameRect, rowContainer->GetChildAt(0)->GetBounds(), (RECT{0, 0, 40, 100}));
    // The point lies right of the 40-pixel control, over the one without a colour, so the row's
    // background is seen.
    EXPECT_EQ(hosted.host.ScreenPixel(100, 50), 0x102030u);
    // The loading replaces the usual initialisation: no init event.
    EXPECT_EQ(hosted.inits.count, 0);
}

TEST(ChildLayout, AFileThatCannotBeLoadedLeavesNoChildren)
{
    // The first path does not exist; the second file exists, but its inner elements are never
    // closed.
    LayoutFile broken(L"vantor_child_broken.xml", "<Window><HorizontalLayout><Control></Window>");
    const wchar_t* files[] = {L"Z:\\no\\such\\folder\\layout.xml", broken.path()};
    for (const wchar_t* path : files) {
        SCOPED_TRACE(std::string(path, path + wcslen(path)));
        HostedChildLayout hosted(path, new CControlUI);
        // The control added beforehand is gone too: a failed load still empties the layout instead
        // of keeping the old content.
        EXPECT_EQ(hosted.child->GetChildCount(), 0);
        EXPECT_EQ(hosted.inits.count, 0);
    }
}

TEST(ChildLayout, WithoutAFileKeepsWhatItHas)
{
    HostedChildLayout hosted(L"", new CControlUI);
    // With an empty file name the existing child stays, in contrast to a failed load. The init
    // event is still left out.
    EXPECT_EQ(hosted.child->GetChildCount(), 1);
    EXPECT_EQ(hosted.inits.count, 0);
}

// The layout builder makes a child layout from its tag, which then loads
// its own file into the window being built.
TEST(ChildLayout, ComesFromALayoutThroughTheBuilder)
{
    LayoutFile file(L"vantor_child_row.xml", kRowLayout);
    TestHostWindow host(200, 100);
    const std::wstring markup =
        std::wstring(L"<Window><VerticalLayout><ChildLayout height=\"30\" xmlfile=\"") + file.path() +
        L"\"/><Control/></VerticalLayout></Window>";
    CLayoutBuilder builder;
    // The builder receives the host's manager, but the name lookup and the bounds are checked only
    // after the root is attached and the messages have run out.
    CControlUI* root = builder.Create(CUIStringOrId(markup.c_str()), nullptr, nullptr, &host.manager());
    ASSERT_NE(root, nullptr);
    host.manager().AttachRoot(root);
    host.Repaint();
    ASSERT_TRUE(host.PumpUntilIdle(kEventHangGuardMs));
    CControlUI* row = host.manager().ControlByName(L"row");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetParentControl()->GetTypeName(), L"ChildLayout");
    // The row fills its child layout, which takes the window's width of 200 and the height of 30
    // from the markup.
    EXPECT_PRED2(SameRect, row->GetBounds(), (RECT{0, 0, 200, 30}));
}

}  // namespace
