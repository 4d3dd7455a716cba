// The list family in one skinned window built by the layout builder: a list
// of 10,000 rows under a header, a combo box and a tree of three levels,
// driven with real X input (xdotool clicks, keys, the wheel and a drag on
// the header). The pointer and keyboard are the display's, so it runs alone
// among the tests that drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/gallery_window.h"
#include "support/message_pump.h"
#include "support/x_input.h"
#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/combo/combo_wnd.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/list/list_body_ui.h"
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/list/list_text_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/controls/option/check_box_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/tree/tree_node_ui.h"
#include "ui/controls/tree/tree_view_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/scroll/scroll_bar_ui.h"
#include "ui/core/window/window_impl_base.h"

using controls_testing::XInput;
namespace ui = SkinUI;

namespace {

constexpr int kRows = 10000;
// Must equal itemheight of the games list in the layout below; the test measures a row against it.
constexpr int kRowHeight = 24;
// The itemselectedbkcolor of the list, #FF3A3470, without its alpha byte, which is the form
// ClientPixel is compared in.
constexpr DWORD kSelectedBack = 0x3A3470;

#define CAPTION L"textcolor=\"#FF939395\" sepwidth=\"2\" sepcolor=\"#FF3A3A4A\" font=\"0\" "
// Opens a TreeNode tag and leaves it open: the caller adds the name and then "/>" for a leaf or
// ">" for a node with children. The argument must be a wide literal, since it is joined to its
// neighbours. Attribute lists nested inside an attribute write their quotes as &quot; so that they
// do not end the outer value.
#define NODE(text) L"<TreeNode text=\"" text L"\" itemattr=\"font=&quot;0&quot; textcolor=&quot;#FFDADAE0&quot;\" " \
    L"folderattr=\"normalimage=&quot;file='common\\arrow_down.png' dest='3,3,15,15'&quot; " \
    L"selectedimage=&quot;file='common\\arrow_up.png' dest='3,3,15,15'&quot;\" " \
    L"checkboxattr=\"normalimage=&quot;file='common\\opt_normal.png' dest='1,1,17,17'&quot; " \
    L"selectedimage=&quot;file='common\\opt_selected.png' dest='1,1,17,17'&quot;\" "

// The test's numbers come from here. The columns add up to 70 + 230 + 110 + 100 = 510, which fits
// the list's 540 less its two 1-pixel insets and the 10-pixel vertical bar, 528 in all. The combo
// has six items, the first selected, under a drop box limit of 240. The tree has six nodes on
// three levels. Change a size or a count here and the checks below have to follow.
const wchar_t kListGalleryLayout[] =
    L"<Window size=\"900,560\" caption=\"0,0,0,44\" defaultfontcolor=\"#FFFFFFFF\">"
    L"<Font id=\"0\" name=\"Microsoft YaHei UI\" size=\"13\" default=\"true\" shared=\"true\"/>"
    L"<Font id=\"1\" name=\"Microsoft YaHei UI\" size=\"16\" bold=\"true\" shared=\"true\"/>"
    L"<VerticalLayout bkcolor=\"#FF17171F\">"
    L" <HorizontalLayout height=\"44\" bkcolor=\"#FF22222E\" inset=\"20,0,0,0\">"
    L"  <Label text=\"Vantor 列表控件  Lists\" font=\"1\" textcolor=\"#FFFFFFFF\"/>"
    L" </HorizontalLayout>"
    L" <HorizontalLayout inset=\"16,12,16,8\" childpadding=\"16\">"
    L"  <List name=\"games\" width=\"540\" keyboard=\"true\" vscrollbar=\"true\" hscrollbar=\"true\" "
    L"   bkcolor=\"#FF1E1E28\" bordersize=\"1\" bordercolor=\"#FF2E2E3C\" inset=\"1,1,1,1\" "
    L"   itemheight=\"24\" itemfont=\"0\" itemtextpadding=\"8,0,4,0\" itemtextcolor=\"#FFB8B8BA\" "
    L"   itembkcolor=\"#FF23232F\" itemaltbk=\"true\" itemhotbkcolor=\"#FF2A2A3A\" itemhottextcolor=\"#FFFFFFFF\" "
    L"   itemselectedbkcolor=\"#FF3A3470\" itemselectedtextcolor=\"#FFFFFFFF\" "
    L"   itemvlinesize=\"1\" itemvlinecolor=\"#FF2E2E3C\" itemendellipsis=\"true\" "
    L"   vscrollbarstyle=\"width=&quot;10&quot; showbutton1=&quot;false&quot; showbutton2=&quot;false&quot; "
    L"thumbcolor=&quot;#FF4A4A5C&quot; bkcolor=&quot;#FF1E1E28&quot;\" "
    L"   hscrollbarstyle=\"height=&quot;10&quot; showbutton1=&quot;false&quot; showbutton2=&quot;false&quot; "
    L"thumbcolor=&quot;#FF4A4A5C&quot; bkcolor=&quot;#FF1E1E28&quot;\">"
    L"   <ListHeader height=\"30\" bkcolor=\"#FF262634\">"
    L"    <ListHeaderItem name=\"col_index\" text=\"#\" width=\"70\" " CAPTION L"/>"
    L"    <ListHeaderItem name=\"col_name\" text=\"游戏 Game\" width=\"230\" align=\"left\" textpadding=\"8,0,2,0\" " CAPTION L"/>"
    L"    <ListHeaderItem name=\"col_size\" text=\"大小 Size\" width=\"110\" " CAPTION L"/>"
    L"    <ListHeaderItem name=\"col_state\" text=\"状态 State\" width=\"100\" " CAPTION L"/>"
    L"   </ListHeader>"
    L"  </List>"
    L"  <VerticalLayout childpadding=\"10\">"
    L"   <Label text=\"区域 Region\" height=\"20\" font=\"0\" textcolor=\"#FF939395\"/>"
    L"   <Combo name=\"region\" height=\"32\" keyboard=\"true\" bkcolor=\"#FF262634\" bordersize=\"1\" "
    L"    bordercolor=\"#FF3A3A4A\" hotbkcolor=\"#FF2E2E40\" pushedbkcolor=\"#FF34344A\" textpadding=\"10,0,10,0\" "
    L"    itemheight=\"26\" itemfont=\"0\" itemtextpadding=\"10,0,4,0\" itemtextcolor=\"#FFB8B8BA\" "
    L"    itemhotbkcolor=\"#FF34344A\" itemhottextcolor=\"#FFFFFFFF\" itemselectedbkcolor=\"#FF3A3470\" "
    L"    itemselectedtextcolor=\"#FFFFFFFF\" dropbox=\"bkcolor=&quot;#FF262634&quot; childpadding=&quot;4&quot; inset=&quot;1,4,1,4&quot;\" "
    L"    dropboxsize=\"0,240\">"
    L"    <ListLabelElement name=\"r_cn\" text=\"中国大陆 Mainland China\" selected=\"true\"/>"
    L"    <ListLabelElement name=\"r_tw\" text=\"台湾 Taiwan\"/>"
    L"    <ListLabelElement name=\"r_hk\" text=\"香港 Hong Kong\"/>"
    L"    <ListLabelElement name=\"r_jp\" text=\"日本 Japan\"/>"
    L"    <ListLabelElement name=\"r_kr\" text=\"한국 Korea\"/>"
    L"    <ListLabelElement name=\"r_en\" text=\"Global (English)\"/>"
    L"   </Combo>"
    L"   <Label text=\"组件 Components\" height=\"20\" font=\"0\" textcolor=\"#FF939395\"/>"
    L"   <TreeView name=\"parts\" visiblecheckbtn=\"true\" itemheight=\"24\" bkcolor=\"#FF1E1E28\" "
    L"    bordersize=\"1\" bordercolor=\"#FF2E2E3C\" inset=\"1,1,1,1\" itemselectedbkcolor=\"#FF3A3470\" "
    L"    itemhotbkcolor=\"#FF2A2A3A\">"
    L"    " NODE(L"模拟器 Emulator") L"name=\"n_emu\" "
    L"    >"
    L"     " NODE(L"引擎 Engine") L"name=\"n_engine\" "
    L"     >"
    L"      " NODE(L"图形 Graphics") L"name=\"n_gfx\"/>"
    L"      " NODE(L"声音 Audio") L"name=\"n_audio\"/>"
    L"     </TreeNode>"
    L"     " NODE(L"驱动 Drivers") L"name=\"n_drivers\"/>"
    L"    </TreeNode>"
    L"    " NODE(L"游戏 Games") L"name=\"n_games\"/>"
    L"   </TreeView>"
    L"   <Label name=\"status\" height=\"24\" font=\"0\" textcolor=\"#FF8C80FF\" text=\"Ready\"/>"
    L"  </VerticalLayout>"
    L" </HorizontalLayout>"
    L"</VerticalLayout>"
    L"</Window>";

#undef NODE
#undef CAPTION

// The cells of the 10,000 rows, made on demand.
class GameCells : public ui::IListTextSourceUI {
public:
    // Makes the text of one cell from its row and column, both counted from zero, so that 10,000
    // rows need no stored strings. The pointer returned leads into text_, which the next call
    // overwrites: a caller must use or copy it before asking for another cell.
    const wchar_t* GetItemText(ui::CControlUI*, int item, int column) override
    {
        switch (column) {
        case 0:
            text_ = std::to_wstring(item + 1);
            break;
        case 1:
            text_ = L"游戏 Game " + std::to_wstring(item + 1);
            break;
        case 2:
            // Gives sizes from 40 to 939 MB that differ from row to row: item 0 gives 40, and item
            // 25 gives 925 % 900 = 25, so 65. The product stays below 370,000 for the last row,
            // far within an int.
            text_ = std::to_wstring(40 + (item * 37) % 900) + L" MB";
            break;
        default:
            // Items 0, 3, 6 and so on read as installed. A column number beyond the fourth would
            // land here as well.
            text_ = item % 3 == 0 ? L"已安装 Installed" : L"可下载 Available";
            break;
        }
        return text_.c_str();
    }

private:
    // Keeps the last cell's characters alive after GetItemText returns; a local string there would
    // leave the caller a dangling pointer.
    std::wstring text_;
};

class ListGallery : public ui::WindowImplBase {
public:
    const wchar_t* GetRegisteredClassName() const override { return L"VantorListGallery"; }
    const wchar_t* GetLayoutFolder() const override { return L""; }
    const wchar_t* GetLayoutFileName() const override { return kListGalleryLayout; }

    // Needs the built layout, since it finds the list by name and does not test for null. The
    // source is set before the rows are added, so no row is in the list without one.
    void InitWindow() override
    {
        auto* list = static_cast<ui::CListUI*>(manager_.ControlByName(L"games"));
        // The list is given an address, not a copy, so cells_ has to live as long as rows are
        // drawn. The fixture keeps that by destroying the window while gallery_ still exists.
        list->SetTextSource(&cells_);
        for (int i = 0; i < kRows; ++i) {
            // The elements are created without text, which comes from the source. They are handed
            // to the list, and nothing here deletes them.
            list->AppendChild(new ui::CListTextElementUI);
        }
    }

    // Logs four kinds of notification as "type:name", repeats the latest in the status label, and
    // passes all of them to the base class whether logged or not.
    void ReceiveNotification(ui::UINotifyRecord& record) override
    {
        const std::wstring type = record.type.GetData();
        const std::wstring name = record.sender != nullptr ? record.sender->GetControlName().GetData() : L"";
        if (type == L"itemselect" || type == L"headerclick" || type == L"dropdown" || type == L"selectchanged") {
            std::wstring entry = type + L":" + name;
            // wParam is the newly selected row and lParam the one before it, -1 when there was
            // none: the first click logs "itemselect:games(3,-1)". The cast to int keeps that -1
            // readable.
            if (type == L"itemselect") {
                entry += L"(" + std::to_wstring(record.wParam) + L"," + std::to_wstring(static_cast<int>(record.lParam)) + L")";
            }
            raised.push_back(entry);
            if (auto* status = static_cast<ui::CLabelUI*>(manager_.ControlByName(L"status"))) {
                status->SetDisplayText((L"\u2714  " + entry).c_str());
            }
        }
        ui::WindowImplBase::ReceiveNotification(record);
    }

    // The log in order of arrival, emptied at the end of SetUp. The test waits on its last entry
    // and compares its beginning.
    std::vector<std::wstring> raised;

private:
    GameCells cells_;
};

class ListControlsGallery : public ::testing::Test {
protected:
    // Skips before making a window, then registers the controls and sets the picture folder, both
    // needed while the layout is being built. The final clear drops what building and showing the
    // window logged, so that the log starts with the test's first click.
    void SetUp() override
    {
        if (!XInput::Available()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        controls_testing::ReportOnErrorOutput();
        ui::RegisterStandardControls();
        ui::CUIManager::SetResourceFolder(VANTOR_SKIN_UNPACKED_W);
        ASSERT_NE(nullptr, gallery_.CreateSkinWindow(nullptr, L"Vantor list gallery", WS_POPUP, 0));
        controls_testing::ShowGallery(hwnd());
        RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
        gallery_.raised.clear();
    }

    // Also runs when SetUp skipped or failed, so there may be no window to destroy. The resource
    // folder is static in the manager class and has to be replaced for whatever runs next.
    void TearDown() override
    {
        if (hwnd() != nullptr) {
            DestroyWindow(hwnd());
        }
        ui::CUIManager::SetResourceFolder(L"");
    }

    HWND hwnd() const { return gallery_.GetHWND(); }

    void Pump(DWORD ms) { controls_testing::PumpMessages(ms); }

    bool PumpUntil(const std::function<bool()>& done) { return controls_testing::PumpMessagesUntil(done); }

    // A plain static_cast: a wrong type is not detected, while a missing name gives null.
    template <typename Control = ui::CControlUI>
    Control* Find(const wchar_t* name)
    {
        return static_cast<Control*>(gallery_.Manager().ControlByName(name));
    }

    // Takes a rectangle and not a control, because the header separator that the test drags is an
    // area inside a control. It must be in this window's client coordinates, so it does not fit
    // items of the open drop-down.
    POINT ScreenOf(const RECT& r, int dx = -1, int dy = -1) { return controls_testing::ScreenPointIn(hwnd(), r, dx, dy); }

    // Takes the control itself and not a name, since the rows, check boxes and folder buttons it
    // is used on are reached through their owners.
    POINT Screen(ui::CControlUI* control, int dx = -1, int dy = -1) { return ScreenOf(control->GetBounds(), dx, dy); }

    DWORD ClientPixel(int x, int y) { return controls_testing::ClientPixel(hwnd(), x, y); }

    // Without a rectangle it captures this window's client area. The drop-down is a window of its
    // own, so its picture needs a rectangle in screen coordinates.
    void Shot(const char* name, const RECT* screen = nullptr)
    {
        const std::string shot = std::string("list_gallery_") + name;
        if (screen != nullptr) {
            XInput::Capture(*screen, shot);
        } else {
            controls_testing::CaptureClient(hwnd(), shot);
        }
    }

    ListGallery gallery_;
};

// One continuous run through list, combo and tree. Selection, scroll position and column widths
// carry over from step to step, and the order of the steps is the order of the expected log.
TEST_F(ListControlsGallery, ListComboAndTreeThroughRealInput)
{
    auto* list = Find<ui::CListUI>(L"games");
    auto* combo = Find<ui::CComboUI>(L"region");
    auto* tree = Find<ui::CTreeViewUI>(L"parts");
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, combo);
    ASSERT_NE(nullptr, tree);
    ASSERT_EQ(kRows, list->GetChildCount());
    ui::CScrollBarUI* bar = list->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(0, bar->GetScrollValue());
    // The area the rows scroll in, taken once at the start; the last row is later checked against
    // it.
    const RECT body = list->GetBodyControl()->GetBounds();
    Shot("start");

    // A click on the fourth row selects it; its background turns the
    // selected colour on the screen.
    ui::CControlUI* row3 = list->GetChildAt(3);
    ASSERT_TRUE(XInput::Click(Screen(row3, 400)));
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectedIndex() == 3; }));
    // Away from the row, which is hot while the pointer is over it.
    ASSERT_TRUE(XInput::MoveTo(Screen(Find(L"status"))));
    ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
    const RECT r3 = row3->GetBounds();
    // 60 pixels in is still inside the first column, which is 70 wide, short of the line at its
    // right edge.
    EXPECT_EQ(kSelectedBack, ClientPixel(r3.left + 60, (r3.top + r3.bottom) / 2));
    EXPECT_EQ(kRowHeight, r3.bottom - r3.top);

    // Keys: two rows down, then to the end (the list scrolls to the last
    // row) and home again.
    ASSERT_TRUE(XInput::Key(L"Down"));
    ASSERT_TRUE(XInput::Key(L"Down"));
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectedIndex() == 5; }));
    Shot("row_selected");
    ASSERT_TRUE(XInput::Key(L"End"));
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectedIndex() == kRows - 1; }));
    // At the end of the list the scroll value equals the largest one the bar allows.
    EXPECT_EQ(bar->GetValueRange(), bar->GetScrollValue());
    // Bounds move with scrolling, so they are read after the jump. The two checks together place
    // the whole last row inside the body.
    const RECT last = list->GetChildAt(kRows - 1)->GetBounds();
    EXPECT_LE(last.bottom, body.bottom);
    EXPECT_GT(last.top, body.top);
    Shot("end");
    ASSERT_TRUE(XInput::Key(L"Home"));
    // Waits for both, so that the wheel part starts from a list that is back at the top as well as
    // on row 0.
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectedIndex() == 0 && bar->GetScrollValue() == 0; }));

    // The wheel scrolls without selecting.
    ASSERT_TRUE(XInput::MoveTo(Screen(list->GetChildAt(6), 300)));
    for (int notch = 0; notch < 4; ++notch) {
        ASSERT_TRUE(XInput::Xdotool(L"click 5"));
    }
    // A lower bound of 8 for each of the four notches, 32 together, so the check does not hang on
    // the exact wheel step.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollValue() >= 4 * 8; }));
    EXPECT_EQ(0, list->GetSelectedIndex());
    Shot("wheel");

    // A drag on the separator of the name caption widens that column; every
    // row follows.
    auto* nameCaption = Find<ui::CListHeaderItemUI>(L"col_name");
    ASSERT_NE(nullptr, nameCaption);
    // The width before the drag, 230 by the layout. The checks afterwards are relative to it, so
    // the column can be resized in the layout without touching them.
    const int nameWidth = nameCaption->GetBounds().right - nameCaption->GetBounds().left;
    const RECT separator = nameCaption->GetSeparatorRect();
    const POINT grip = ScreenOf(separator);
    // Move and press go out in one command, so the button goes down on the grip itself.
    ASSERT_TRUE(XInput::Xdotool(L"mousemove " + std::to_wstring(grip.x) + L" " + std::to_wstring(grip.y) +
                                L" mousedown 1"));
    // Six moves of 10 pixels make the 60 the column must gain. Pumping between them lets the
    // window handle the drag as a series of moves with the button held, not as one jump.
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(XInput::Xdotool(L"mousemove " + std::to_wstring(grip.x + 10 * step) + L" " +
                                    std::to_wstring(grip.y)));
        Pump(30);
    }
    ASSERT_TRUE(XInput::Xdotool(L"mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] {
        // The rows draw their cells from this style's columns, so waiting on it proves that the
        // drag reached them and not just the caption. Columns count from zero: 1 is the name, 2
        // the size.
        const ui::UIListStyleRecord* style = list->GetListStyle();
        return style->columns[1].right - style->columns[1].left == nameWidth + 60;
    }));
    EXPECT_EQ(nameWidth + 60, nameCaption->GetFixedCx());
    EXPECT_EQ(nameCaption->GetBounds().right, list->GetListStyle()->columns[2].left);
    // The columns are now wider than the list: the horizontal bar appears.
    EXPECT_TRUE(list->GetHorzScrollBar()->IsShown());
    Shot("header_dragged");
    // A click on a caption's middle is a header click.
    ASSERT_TRUE(XInput::Click(Screen(Find(L"col_size"))));
    ASSERT_TRUE(PumpUntil([&] {
        return !gallery_.raised.empty() && gallery_.raised.back() == L"headerclick:col_size";
    }));

    // The combo: a click opens the drop-down over it; a click on an item
    // chooses it and closes the drop-down.
    EXPECT_EQ(0, combo->GetSelectedIndex());
    ASSERT_TRUE(XInput::Click(Screen(combo)));
    // The drop-down object exists while the list is open, so null is also how the test later sees
    // that it has closed.
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropDown() != nullptr; }));
    HWND popup = combo->GetDropDown()->GetHWND();
    RECT popupRect;
    GetWindowRect(popup, &popupRect);
    // Six items of 26 with 4 of child padding each, plus the insets of 4 above and below: 180 + 8
    // = 188. As that is below the 240 of dropboxsize, the window takes the height of its contents.
    EXPECT_EQ(6 * (26 + 4) + 8, popupRect.bottom - popupRect.top);  // under the 240 of the drop box
    // Widened on each side, with more at the top, so the picture shows some of the gallery around
    // the drop-down.
    RECT shotArea = popupRect;
    shotArea.left -= 20;
    shotArea.top -= 40;
    shotArea.right += 20;
    shotArea.bottom += 20;
    Shot("combo_open", &shotArea);
    ui::CControlUI* japan = Find(L"r_jp");
    // While the list is open its items belong to the drop-down's manager, though the gallery's
    // still finds them by name. Their bounds are therefore in the popup's client coordinates,
    // which is why the point below goes through ClientToScreen with the popup and not through
    // Screen.
    ASSERT_EQ(&combo->GetDropDown()->Manager(), japan->GetOwnerManager());
    POINT pick = {(japan->GetBounds().left + japan->GetBounds().right) / 2,
                  (japan->GetBounds().top + japan->GetBounds().bottom) / 2};
    ClientToScreen(popup, &pick);
    ASSERT_TRUE(XInput::Click(pick));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
    // Index 3 is the fourth item, counted from zero: r_cn, r_tw, r_hk, r_jp.
    EXPECT_EQ(3, combo->GetSelectedIndex());
    EXPECT_EQ(std::wstring(L"日本 Japan"), combo->GetDisplayText().GetData());
    Shot("combo_chosen");

    // The tree: the folder button of the top node folds its two levels, the
    // check box of the top node checks every descendant.
    auto* emulator = Find<ui::CTreeNodeUI>(L"n_emu");
    auto* engine = Find<ui::CTreeNodeUI>(L"n_engine");
    auto* graphics = Find<ui::CTreeNodeUI>(L"n_gfx");
    auto* games = Find<ui::CTreeNodeUI>(L"n_games");
    ASSERT_NE(nullptr, emulator);
    ASSERT_NE(nullptr, graphics);
    // The tree keeps its nodes in one flat list, nested ones included: emulator, engine, graphics,
    // audio, drivers and games.
    ASSERT_EQ(6, tree->GetChildCount());
    // A deeper level is indented further to the right.
    EXPECT_GT(graphics->ItemButton()->GetBounds().left, engine->ItemButton()->GetBounds().left);
    Shot("tree_open");
    ASSERT_TRUE(XInput::Click(Screen(emulator->CheckBox())));
    // Graphics lies two levels down, so its check shows that the state passes through the engine
    // node. Games is a sibling of the emulator and must stay unchecked.
    ASSERT_TRUE(PumpUntil([&] { return graphics->CheckBox()->IsChecked(); }));
    EXPECT_TRUE(engine->CheckBox()->IsChecked());
    EXPECT_FALSE(games->CheckBox()->IsChecked());
    // Folding the inner node first, then the outer one, sets up the check below that reopening the
    // outer node does not unfold the inner one.
    ASSERT_TRUE(XInput::Click(Screen(engine->FolderButton())));
    ASSERT_TRUE(PumpUntil([&] { return !graphics->IsShown(); }));
    EXPECT_TRUE(engine->IsShown());
    ASSERT_TRUE(XInput::Click(Screen(emulator->FolderButton())));
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsShown(); }));
    // Hidden nodes take no room: the games node moves up under the emulator.
    EXPECT_EQ(emulator->GetBounds().bottom, games->GetBounds().top);
    Shot("tree_folded");
    ASSERT_TRUE(XInput::Click(Screen(emulator->FolderButton())));
    ASSERT_TRUE(PumpUntil([&] { return engine->IsShown(); }));
    EXPECT_FALSE(graphics->IsShown()) << "the engine stayed folded";
    // 150 pixels in is to the right of the folder button and the check box, so the click selects
    // the node.
    ASSERT_TRUE(XInput::Click(Screen(games, 150)));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedIndex() == games->GetItemIndex(); }));
    Shot("tree_selected");

    const std::vector<std::wstring> expected = {
        L"itemselect:games(3,-1)",
        L"itemselect:games(4,3)",
        L"itemselect:games(5,4)",
        L"itemselect:games(9999,5)",
        L"itemselect:games(0,9999)",
        L"headerclick:col_size",
        L"dropdown:region",
        L"itemselect:region(3,0)",
    };
    // The log runs on through the tree part, so only as many entries as expected are compared. The
    // min keeps the range inside a shorter log, which then fails the comparison instead of reading
    // past its end.
    std::vector<std::wstring> head(gallery_.raised.begin(),
                                   gallery_.raised.begin() + std::min(gallery_.raised.size(), expected.size()));
    EXPECT_EQ(expected, head);
}

}  // namespace
