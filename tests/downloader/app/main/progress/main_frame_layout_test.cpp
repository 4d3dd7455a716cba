// Where the main window's title bar buttons and progress rows really sit,
// read from the controls of a real window built from the packed skin. The
// window binds the engine, so these tests hold the installer session like the
// other main-window tests.
#include "support/progress_main_window.h"

#include "ui/core/control/control_ui.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// The helpers find controls by name through the frame, so openWindow() has to come first in each
// test.
class MainFrameLayout : public progresstest::ProgressWindowTest {
protected:
    // A missing control is recorded as a failure and yields an empty rectangle, so the test goes
    // on without dereferencing null. The name is narrowed character by character for the message,
    // which suits ASCII names only.
    RECT boundsOf(const wchar_t* name)
    {
        SkinUI::CControlUI* control = frame->Manager().ControlByName(name);
        EXPECT_NE(control, nullptr) << std::string(name, name + wcslen(name));
        return control != nullptr ? control->GetBounds() : RECT{0, 0, 0, 0};
    }
    // A missing control is skipped silently; the caller has already had it reported by boundsOf().
    void setText(const wchar_t* name, const wchar_t* text)
    {
        if (SkinUI::CControlUI* control = frame->Manager().ControlByName(name)) {
            control->SetDisplayText(text);
        }
    }
    int clientWidth()
    {
        RECT client = {};
        ::GetClientRect(window, &client);
        return client.right - client.left;
    }
};

TEST_F(MainFrameLayout, TitleBarButtonsSitAtASmallMarginFromTheRightEdge)
{
    openWindow();
    const RECT close = boundsOf(L"closebtn");
    const RECT minimise = boundsOf(L"minbtn");
    // Control bounds count from the client area's left edge, so the gap is the width less the
    // button's right edge: 600 wide with the button ending at 592 would give 8, inside the
    // permitted 6 to 12.
    const int margin = clientWidth() - close.right;
    EXPECT_GE(margin, 6);
    EXPECT_LE(margin, 12);
    EXPECT_EQ(minimise.right, close.left);
    EXPECT_EQ(minimise.top, close.top);
    // The edge comparisons above would also hold for a button collapsed to no width.
    EXPECT_GT(close.right - close.left, 0);
    // The title keeps its place on the left.
    EXPECT_EQ(boundsOf(L"titlename").left, 42);
    shot(window, "layout_page0_start");

    frame->showPage(HXDownloaderMainFrame::kPageFinished);
    // Lets the page switch be laid out before the bounds are read again; the title bar must not
    // move with the page.
    pump(100);
    EXPECT_EQ(boundsOf(L"closebtn").right, close.right);
    shot(window, "layout_page3_finished");
}

TEST_F(MainFrameLayout, SizeLabelsEndWhereTheirBarEndsOnTheStateLabelsLine)
{
    openWindow();
    struct Row {
        int page;
        const wchar_t* state;
        const wchar_t* sizes;
        const wchar_t* bar;
        const char* shotName;
        const wchar_t* stateText;
    };
    // Both progress pages must follow the same arrangement, each with its own set of controls.
    const Row rows[] = {
        {HXDownloaderMainFrame::kPageInstall, L"installprogresslabel", L"filenamelabel", L"installprogressbar", "layout_page1_downloading", L"正在下载模拟器 ..."},
        {HXDownloaderMainFrame::kPageGame, L"apkinstallprogresslabel", L"apkfilenamelabel", L"apkinstallprogressbar", "layout_page2_game", L"正在下载游戏"},
    };
    for (const Row& row : rows) {
        frame->showPage(row.page);
        pump(100);
        const RECT state = boundsOf(row.state);
        const RECT sizes = boundsOf(row.sizes);
        const RECT bar = boundsOf(row.bar);
        // Comes first because a collapsed bar could still satisfy the alignment checks below.
        EXPECT_GT(bar.right, bar.left);
        EXPECT_EQ(sizes.right, bar.right) << row.page;
        EXPECT_EQ(state.left, bar.left) << row.page;
        // The two labels share the bar's width without gap or overlap: the state label starts at
        // the bar's left edge and ends where the sizes begin.
        EXPECT_EQ(state.right, sizes.left) << row.page;
        EXPECT_EQ(state.top, sizes.top) << row.page;
        EXPECT_EQ(state.bottom, sizes.bottom) << row.page;
        EXPECT_LT(sizes.bottom, bar.top) << row.page;

        // Set after the measurements, so these sample texts affect only the picture and not the
        // bounds checked above.
        setText(row.state, row.stateText);
        setText(row.sizes, L"142M<c b8b8ba> / 300M</c>");
        shot(window, row.shotName);
    }
}

}  // namespace
