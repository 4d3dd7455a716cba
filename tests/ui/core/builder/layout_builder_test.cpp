/*
 * Builds small layouts from markup strings, stored skin files and a resource id, then inspects the
 * controls that come out. The probes record what happens: the creator and the callback list the
 * tags offered to them, and each recording control keeps its attribute steps. Most tests hand the
 * builder a recording container as parent and look at its children, while Create itself answers
 * the first top-level control. The fixture compares the number of live recording controls before
 * and after each test, so ownership is checked even where a test asserts nothing about it.
 */
#include "ui/core/builder/layout_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builder_probes.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

using testing_support::BuildStep;
using testing_support::OfferedToCreator;
using testing_support::RecordingCallback;
using testing_support::RecordingContainer;
using testing_support::RecordingControl;

// Each test must leave as many live recording controls as it found. Tests that build into
// something other than root_ have to dispose of it themselves before TearDown counts.
class LayoutBuilderTest : public testing::Test {
protected:
    void SetUp() override
    {
        testing_support::RegisterRecordingCreator();
        OfferedToCreator().clear();
        // The count is static and runs on across tests, so a baseline is taken instead of
        // expecting zero.
        liveAtStart_ = RecordingControl::liveCount;
    }
    void TearDown() override
    {
        // Disposing the root also takes the children it accepted, which is why the count can be
        // back at the baseline right after.
        if (root_ != nullptr) {
            root_->Dispose();
        }
        EXPECT_EQ(RecordingControl::liveCount, liveAtStart_) << "a control was leaked or disposed twice";
    }

    // Builds the markup into a RecordingContainer root (the parent), so every
    // top-level control of the layout lands in it.
    RecordingContainer* BuildInto(const wchar_t* markup, CUIManager* manager = nullptr)
    {
        // Call this at most once per test: a second call would overwrite root_ and leave the first
        // root undisposed.
        root_ = new RecordingContainer();
        CLayoutBuilder builder;
        answer_ = builder.Create(CUIStringOrId(markup), nullptr, &callback_, manager, root_);
        return root_;
    }

    // The dynamic_cast gives null for a control of another class.
    static RecordingControl* Recorded(CControlUI* control) { return dynamic_cast<RecordingControl*>(control); }
    static RecordingContainer* Box(CControlUI* control) { return dynamic_cast<RecordingContainer*>(control); }

    // Flattens the recorded steps to name=value strings in the order they were applied, so one
    // vector comparison checks names, values and order together.
    static std::vector<std::wstring> AttributeNames(const RecordingControl* control)
    {
        std::vector<std::wstring> names;
        for (const BuildStep& step : control->steps) {
            names.push_back(step.name + L"=" + step.value);
        }
        return names;
    }

    RecordingCallback callback_;
    RecordingContainer* root_ = nullptr;
    CControlUI* answer_ = nullptr;
    int liveAtStart_ = 0;
};

// Only the first top-level control is returned; its sibling "c" can be reached only through the
// parent. Nested elements go into their own box, so root holds two children and not five.
TEST_F(LayoutBuilderTest, BuildsNestedControlsInDocumentOrderAndAnswersTheFirst)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Box name=\"outer\"><Leaf name=\"a\"/><Box name=\"inner\"><Leaf name=\"b\"/></Box></Box>"
        L"<Leaf name=\"c\"/></Window>");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(answer_, root->children[0]);
    EXPECT_EQ(root->children[0]->GetControlName(), L"outer");
    EXPECT_EQ(root->children[1]->GetControlName(), L"c");
    RecordingContainer* outer = Box(root->children[0]);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->children.size(), 2u);
    EXPECT_EQ(outer->children[0]->GetControlName(), L"a");
    RecordingContainer* inner = Box(outer->children[1]);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->children.size(), 1u);
    EXPECT_EQ(inner->children[0]->GetControlName(), L"b");
}

// Creators are asked first and the callback only after they decline, so Leaf, which the creator
// makes, is missing from the callback's list. Mystery is declined by both and its subtree is
// dropped with it, while the siblings after it are still built.
TEST_F(LayoutBuilderTest, SkipsUnknownTagsWithTheirChildrenAndAsksCreatorsThenTheCallback)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Mystery><Leaf name=\"hidden\"/></Mystery><Custom name=\"made\"/>"
        L"<gifanim name=\"g\"/><Leaf name=\"shown\"/></Window>");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->GetControlName(), L"made");
    EXPECT_EQ(root->children[1]->GetControlName(), L"shown");
    // The unknown element's child was never offered to anyone.
    const std::vector<std::wstring> toCreators = {L"Mystery", L"Custom", L"gifanim", L"Leaf"};
    EXPECT_EQ(OfferedToCreator(), toCreators);
    const std::vector<std::wstring> toCallback = {L"Mystery", L"Custom", L"gifanim"};
    EXPECT_EQ(callback_.offered, toCallback);
}

// These elements are filtered out before any creator is asked; otherwise their tags would show up
// in the offered list next to Leaf.
TEST_F(LayoutBuilderTest, ResourceElementsAndMultiLanguageAreNeverControls)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Image name=\"x\"/><Font id=\"1\" name=\"Arial\"/><Default name=\"Leaf\" value=\"\"/>"
        L"<MultiLanguage id=\"1\"/><Leaf/></Window>");
    EXPECT_EQ(root->children.size(), 1u);
    const std::vector<std::wstring> toCreators = {L"Leaf"};
    EXPECT_EQ(OfferedToCreator(), toCreators);
}

// The attributes are written as b, a, name and must arrive that way, neither sorted nor with the
// name moved to the front.
TEST_F(LayoutBuilderTest, AppliesElementAttributesInDocumentOrder)
{
    RecordingContainer* root = BuildInto(L"<Window><Leaf b=\"2\" a=\"1\" name=\"n\"/></Window>");
    ASSERT_EQ(root->children.size(), 1u);
    const std::vector<std::wstring> expected = {L"b=2", L"a=1", L"name=n"};
    EXPECT_EQ(AttributeNames(Recorded(root->children[0])), expected);
}

// The default list is applied first as one attribute called "attributes", which then expands into
// text and tooltip. The element's own text comes last and replaces "from default" with "own",
// while the tooltip, which the element does not set, keeps its default.
TEST_F(LayoutBuilderTest, ClassDefaultsComeFirstAndTheElementsAttributesWin)
{
    CUIManager manager;
    RecordingContainer* root = BuildInto(
        L"<Window><Default name=\"Leaf\" value=\"text=&quot;from default&quot; tooltip=&quot;tip&quot;\"/>"
        L"<Leaf text=\"own\"/><Box/></Window>",
        &manager);
    ASSERT_EQ(root->children.size(), 2u);
    auto* leaf = Recorded(root->children[0]);
    const std::vector<std::wstring> expected = {L"attributes=text=\"from default\" tooltip=\"tip\"",
                                                L"text=from default", L"tooltip=tip", L"text=own"};
    EXPECT_EQ(AttributeNames(leaf), expected);
    EXPECT_EQ(leaf->GetDisplayText(), L"own");
    EXPECT_EQ(leaf->GetTipText(), L"tip");
    for (const BuildStep& step : leaf->steps) {
        EXPECT_TRUE(step.hadManager) << step.name;  // attached while configured
    }
    EXPECT_EQ(leaf->GetOwnerManager(), nullptr);  // and detached again
    EXPECT_TRUE(Recorded(root->children[1])->steps.empty());  // no list for Box
}

// The comparison with "true" is case-sensitive, so "True" yields an ordinary child. The cover is
// kept apart from the child list, which is why host reports one child and not two.
TEST_F(LayoutBuilderTest, CoverTrueMakesTheParentsCoverAndOtherSpellingsOrdinaryChildren)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Box name=\"host\"><Leaf name=\"over\" cover=\"true\"/><Leaf name=\"child\" cover=\"True\"/>"
        L"</Box></Window>");
    ASSERT_EQ(root->children.size(), 1u);
    RecordingContainer* host = Box(root->children[0]);
    ASSERT_NE(host->GetCoverControl(), nullptr);
    EXPECT_EQ(host->GetCoverControl()->GetControlName(), L"over");
    ASSERT_EQ(host->children.size(), 1u);
    EXPECT_EQ(host->children[0]->GetControlName(), L"child");
}

// The names add up to five: first, three rows, nothing for a count of 0 or for an Include without
// a source, then last. Included controls take the place of their Include among the siblings.
TEST_F(LayoutBuilderTest, IncludeCountInsertsTheIncludedLayoutThatManyTimes)
{
    const char row[] = "<Window><Leaf name=\"row\"/></Window>";
    // The size leaves out the string's terminating zero, so only markup is stored. The layout asks
    // for this file with a backslash and must still find it under the forward slash name.
    CUIManager::StoreSkinFile(L"builder/row.xml", reinterpret_cast<const BYTE*>(row), sizeof(row) - 1);
    RecordingContainer* root = BuildInto(
        L"<Window><Leaf name=\"first\"/><Include source=\"builder\\row.xml\" count=\"3\"/>"
        L"<Include source=\"builder/row.xml\" count=\"0\"/><Include/><Leaf name=\"last\"/></Window>");
    std::vector<std::wstring> names;
    for (CControlUI* child : root->children) {
        names.push_back(child->GetControlName().GetData());
    }
    const std::vector<std::wstring> expected = {L"first", L"row", L"row", L"row", L"last"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(answer_, root->children[0]);
}

// A source that is itself markup is parsed as a layout instead of being looked up as a file. A
// missing file adds nothing and does not stop the build, so "after" is still created.
TEST_F(LayoutBuilderTest, IncludeOfMarkupTextAndOfAMissingFile)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Include source=\"&lt;Window&gt;&lt;Leaf name=&quot;inline&quot;/&gt;&lt;/Window&gt;\"/>"
        L"<Include source=\"builder/no_such_file.xml\"/><Leaf name=\"after\"/></Window>");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->GetControlName(), L"inline");
    EXPECT_EQ(root->children[1]->GetControlName(), L"after");
}

// Each pass through the file adds one Leaf and then includes the file again, and the outer markup
// adds none of its own. The number of children therefore equals the number of include levels
// entered, which ends at kMaxIncludeDepth.
TEST_F(LayoutBuilderTest, ALayoutThatIncludesItselfEndsWithoutExhaustingTheStack)
{
    const char self[] = "<Window><Leaf name=\"level\"/><Include source=\"builder/self.xml\"/></Window>";
    CUIManager::StoreSkinFile(L"builder/self.xml", reinterpret_cast<const BYTE*>(self), sizeof(self) - 1);
    RecordingContainer* root = BuildInto(L"<Window><Include source=\"builder/self.xml\"/></Window>");
    EXPECT_EQ(root->children.size(), static_cast<size_t>(CLayoutBuilder::kMaxIncludeDepth));
}

TEST_F(LayoutBuilderTest, AControlRefusedByItsContainerIsDisposed)
{
    RecordingContainer* root = BuildInto(
        L"<Window><Box name=\"full\" refuse=\"true\"/></Window>");
    ASSERT_EQ(root->children.size(), 1u);
    // The refusal flag arrives with the attributes, after the box was
    // appended; build into it directly to see a refused child.
    auto* full = Box(root->children[0]);
    // The container refuses both the Leaf and the inner Box, so Create has no control to answer.
    // That the refused ones were disposed is shown by the live count in TearDown.
    CLayoutBuilder builder;
    EXPECT_EQ(builder.Create(CUIStringOrId(L"<Window><Leaf/><Box><Leaf/></Box></Window>"), nullptr, nullptr,
                             nullptr, full),
              nullptr);
    EXPECT_TRUE(full->children.empty());
}

// A plain control cannot take children, so the first Leaf already fails to find a place. Create
// answers null, and the live count in TearDown shows that no Leaf outlives the call.
TEST_F(LayoutBuilderTest, AParentWithoutChildrenEndsTheLevelAndKeepsNothing)
{
    auto* leafParent = new RecordingControl();
    CLayoutBuilder builder;
    EXPECT_EQ(builder.Create(CUIStringOrId(L"<Window><Leaf/><Leaf/></Window>"), nullptr, nullptr, nullptr,
                             leafParent),
              nullptr);
    leafParent->Dispose();
}

// Without a parent there is nowhere to put a second top-level control, and that holds for one
// brought in by an Include too. The survivor belongs to the caller, who disposes of it.
TEST_F(LayoutBuilderTest, WithoutAParentOnlyTheFirstTopLevelControlIsKept)
{
    CLayoutBuilder builder;
    CControlUI* first = builder.Create(
        CUIStringOrId(L"<Window><Leaf name=\"first\"/><Leaf name=\"second\"/>"
                      L"<Include source=\"&lt;Window&gt;&lt;Leaf/&gt;&lt;/Window&gt;\"/></Window>"),
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetControlName(), L"first");
    EXPECT_EQ(RecordingControl::liveCount, liveAtStart_ + 1);  // the others were disposed
    first->Dispose();
}

TEST_F(LayoutBuilderTest, RegistersFontsBeforeAnyControlIsCreated)
{
    CUIManager manager;
    // A local class cannot use the automatic variables of the function around it, so the manager
    // pointer and the flag are static. Their initializers run only once, hence the assignments
    // below, which keep a repeated run from seeing old values.
    static CUIManager* watched = nullptr;
    static bool fontKnownAtCreation = false;
    watched = &manager;
    fontKnownAtCreation = false;
    struct FontWatch : RecordingCallback {
        CControlUI* CreateControl(const wchar_t* tag) override
        {
            // Custom stands before the Font element in the markup, so finding Arial here proves
            // that fonts are registered ahead of the controls. The face name has to be compared,
            // because an unknown id answers the default font and not a missing one.
            fontKnownAtCreation = watched->FontRecordById(7)->faceName == L"Arial";
            return RecordingCallback::CreateControl(tag);
        }
    } fontWatch;
    root_ = new RecordingContainer();
    CLayoutBuilder builder;
    builder.Create(CUIStringOrId(L"<Window><Custom/><Font id=\"7\" name=\"Arial\" size=\"20\" bold=\"TRUE\"/>"
                                 L"<Font id=\"-1\" name=\"Ignored\"/><Font id=\"8\"/></Window>"),
                   nullptr, &fontWatch, &manager, root_);
    EXPECT_TRUE(fontKnownAtCreation);
    const UIFontRecord* font = manager.FontRecordById(7);
    EXPECT_EQ(font->faceName, L"Arial");
    EXPECT_EQ(font->size, 20);
    // The markup says TRUE: bold ignores case, unlike the cover attribute.
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    // Without a name no font is registered: the id falls back to the default.
    EXPECT_EQ(manager.FontRecordById(8), manager.DefaultFontRecord());
}

// The font marked as default becomes the one DefaultFontRecord answers, which is also what an id
// without a registered font falls back to.
TEST_F(LayoutBuilderTest, ADefaultFontChangesTheManagersDefault)
{
    CUIManager manager;
    root_ = new RecordingContainer();
    CLayoutBuilder builder;
    builder.Create(CUIStringOrId(L"<Window><Font id=\"2\" name=\"Courier New\" size=\"17\" default=\"true\" "
                                 L"italic=\"true\"/></Window>"),
                   nullptr, nullptr, &manager, root_);
    const UIFontRecord* font = manager.DefaultFontRecord();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->faceName, L"Courier New");
    EXPECT_EQ(font->size, 17);
    EXPECT_TRUE(font->italic);
}

// The element's name serves twice: it finds the stored bytes, and it is the key under which
// ImageByKey answers the loaded record.
TEST_F(LayoutBuilderTest, ImageElementsLoadIntoTheManager)
{
    // A 1x1 24-bit BMP, blue.
    const BYTE bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                        1,   0,   24, 0, 0, 0, 0, 0, 4, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0,   0,   255, 0, 0, 0};
    CUIManager::StoreSkinFile(L"builder/dot.bmp", bmp, sizeof(bmp));
    CUIManager manager;
    root_ = new RecordingContainer();
    CLayoutBuilder builder;
    builder.Create(CUIStringOrId(L"<Window><Image name=\"builder/dot.bmp\" mask=\"#FF00FF00\"/>"
                                 L"<Image name=\"\"/></Window>"),
                   nullptr, nullptr, &manager, root_);
    const UIImageRecord* image = manager.ImageByKey(L"builder/dot.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1);
}

struct BrokenLayoutCase {
    const char* name;
    const wchar_t* markup;
};

// The parent stays empty in each case, even where a complete Leaf start tag comes before the
// error, so a failed parse leaves no half-built layout behind.
TEST_F(LayoutBuilderTest, BrokenMarkupGivesNullAndAnErrorMessage)
{
    const BrokenLayoutCase cases[] = {
        {"unclosed element", L"<Window><Leaf name=\"a\"></Window>"},
        {"unterminated attribute", L"<Window><Leaf name=\"a/></Window>"},
        {"mismatched closing tag", L"<Window><Box></Leaf></Window>"},
        {"truncated", L"<Window><Leaf"},
        {"only a bracket", L"<"},
        {"attribute without value", L"<Window><Leaf name></Window>"},
    };
    for (const BrokenLayoutCase& c : cases) {
        // A new parent and builder per case keep children or an error message of one case from
        // passing for the result of the next.
        auto* parent = new RecordingContainer();
        CLayoutBuilder builder;
        EXPECT_EQ(builder.Create(CUIStringOrId(c.markup), nullptr, nullptr, nullptr, parent), nullptr) << c.name;
        EXPECT_TRUE(parent->children.empty()) << c.name;
        wchar_t message[256] = {};
        builder.ErrorMessage(message, 256);
        EXPECT_NE(message[0], L'\0') << c.name;
        parent->Dispose();
    }
}

// The location tells the caller what could not be loaded: the path as written for a file, the id
// in decimal digits for a resource.
TEST_F(LayoutBuilderTest, AMissingFileOrResourceIsAClearFailure)
{
    CLayoutBuilder fromFile;
    EXPECT_EQ(fromFile.Create(CUIStringOrId(L"builder/missing_layout.xml"), nullptr, nullptr, nullptr), nullptr);
    wchar_t message[128] = {};
    wchar_t location[128] = {};
    fromFile.ErrorMessage(message, 128);
    fromFile.ErrorLocation(location, 128);
    EXPECT_STREQ(message, L"layout file not found or unreadable");
    EXPECT_STREQ(location, L"builder/missing_layout.xml");

    CLayoutBuilder fromResource;
    EXPECT_EQ(fromResource.Create(CUIStringOrId(4242u), L"XML", nullptr, nullptr), nullptr);
    fromResource.ErrorMessage(message, 128);
    fromResource.ErrorLocation(location, 128);
    EXPECT_STREQ(message, L"layout resource not found");
    EXPECT_STREQ(location, L"4242");

    // A short buffer is cut, never overrun.
    wchar_t tiny[5] = {L'x', L'x', L'x', L'x', L'x'};
    // The size counts the terminator: 4 leaves room for "lay" and a zero, and the fifth element
    // keeps its x. The message is still there although another builder has failed since, so errors
    // belong to the builder that met them.
    fromFile.ErrorMessage(tiny, 4);
    EXPECT_STREQ(tiny, L"lay");
    EXPECT_EQ(tiny[4], L'x');
}

// The file starts with a UTF-8 byte order mark and an XML declaration and has line breaks between
// its elements, and none of these may become a control or an error. The three bytes of the name
// must arrive as one wide character.
TEST_F(LayoutBuilderTest, AFileLayoutFromTheSkinArchiveBuilds)
{
    const char layout[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<Window size=\"10,10\">\r\n  <Leaf name=\"\xE7\x89\x88\" />\r\n</Window>\r\n";
    CUIManager::StoreSkinFile(L"builder/from_archive.xml", reinterpret_cast<const BYTE*>(layout),
                              sizeof(layout) - 1);
    root_ = new RecordingContainer();
    CLayoutBuilder builder;
    CControlUI* answer = builder.Create(CUIStringOrId(L"builder\\from_archive.xml"), nullptr, nullptr, nullptr,
                                        root_);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetControlName(), L"\x7248");
}

// The outer element only holds the layout and never becomes a control, so without child elements
// there is nothing to answer.
TEST_F(LayoutBuilderTest, AnEmptyRootBuildsNothing)
{
    RecordingContainer* root = BuildInto(L"<Window size=\"1,1\"/>");
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(answer_, nullptr);
}

}  // namespace
}  // namespace SkinUI
