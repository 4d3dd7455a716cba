// Dragging a layout's separator with real X mouse input (xdotool) in a real
// window under the virtual display. The pointer is the desktop's, so these
// tests join the installer session, which never runs two of its tests at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/rect_text.h"
#include "support/test_host_window.h"
#include "ui/core/layout/vertical_layout_ui.h"

using SkinUI::CControlUI;
using SkinUI::CVerticalLayoutUI;
using testing_support::RectText;
using testing_support::TestHostWindow;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 260;
constexpr DWORD kPaneRgb = 0x3050C0;
constexpr DWORD kRestRgb = 0x40A040;

std::wstring DosPath(const std::string& unixPath)
{
    std::wstring path = L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
    for (wchar_t& ch : path) {
        if (ch == L'/') {
            ch = L'\\';
        }
    }
    return path;
}

// A shell command of the machine under Wine (xdotool, import). Wine starts
// such a program without a handle to wait on, so the shell touches a marker
// file when done; the window's messages keep flowing while the test waits.
class UnixCommand {
public:
    explicit UnixCommand(const std::string& command)
    {
        static int counter = 0;
        const std::string marker =
            "/tmp/vantor-layout-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        marker_ = DosPath(marker);
        DeleteFileW(marker_.c_str());
        const std::string line = "Z:\\bin\\sh -c \"" + command + "; touch " + marker + "\"";
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        started_ = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process) != FALSE;
        if (started_) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    ~UnixCommand() { DeleteFileW(marker_.c_str()); }
    UnixCommand(const UnixCommand&) = delete;
    UnixCommand& operator=(const UnixCommand&) = delete;

    bool Finished() const { return started_ && GetFileAttributesW(marker_.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Pumps the window until the command is done, then a little longer for
    // the input's messages.
    bool Wait(TestHostWindow& host) const
    {
        const bool done = started_ && host.PumpUntil([this] { return Finished(); }, 15000);
        host.PumpFor(150);
        return done;
    }

private:
    std::wstring marker_;
    bool started_ = false;
};

bool RunUnix(TestHostWindow& host, const std::string& command) { return UnixCommand(command).Wait(host); }

// A window whose root stacks a blue pane (120 high, minimum 100, a 6-pixel
// separator at its bottom, kept free of its own child by its inset) over a
// green rest that takes the remaining height.
class SeparatorWindow : public ::testing::Test {
protected:
    SeparatorWindow() : host_(kWidth, kHeight)
    {
        auto* root = new CVerticalLayoutUI;
        root->ApplyAttributeString(L"bkcolor=\"#FF202020\"");
        pane_ = new CVerticalLayoutUI;
        pane_->ApplyAttributeString(
            L"height=\"120\" minheight=\"100\" sepheight=\"6\" inset=\"0,0,0,6\" bkcolor=\"#FF3050C0\"");
        auto* inner = new CControlUI;
        inner->ApplyAttributeString(L"padding=\"10,10,10,10\" bkcolor=\"#FF6080F0\"");
        pane_->AppendChild(inner);
        rest_ = new CControlUI;
        rest_->ApplyAttributeString(L"bkcolor=\"#FF40A040\"");
        root->AppendChild(pane_);
        root->AppendChild(rest_);
        host_.manager().AttachRoot(root);
        host_.Repaint();
        host_.PumpFor(100);
        POINT origin = {0, 0};
        ClientToScreen(host_.hwnd(), &origin);
        origin_ = origin;
    }

    // Screen coordinates of a client point, for xdotool.
    std::string At(int x, int y) const
    {
        return std::to_string(origin_.x + x) + " " + std::to_string(origin_.y + y);
    }

    void Screenshot(const std::string& name)
    {
        const char* folder = std::getenv("VANTOR_SHOT_DIR");
        if (folder == nullptr || *folder == '\0') {
            return;
        }
        char geometry[64];
        std::snprintf(geometry, sizeof(geometry), "%dx%d+%ld+%ld", kWidth, kHeight, origin_.x, origin_.y);
        RunUnix(host_, std::string("mkdir -p ") + folder + " && import -window root -crop " + geometry + " " +
                           folder + "/" + name);
    }

    TestHostWindow host_;
    CVerticalLayoutUI* pane_ = nullptr;
    CControlUI* rest_ = nullptr;
    POINT origin_ = {0, 0};
};

// xdotool's buttons are released when it exits, so each drag is one xdotool
// run that holds the button for a while; the test looks meanwhile.
TEST_F(SeparatorWindow, PreviewDragMovesTheEdgeOnRelease)
{
    ASSERT_EQ(RectText(pane_->GetBounds()), "0,0-300,120");
    UnixCommand drag("xdotool mousemove " + At(150, 117) + " mousedown 1 mousemove " + At(150, 170) +
                     " sleep 2 mouseup 1");
    ASSERT_TRUE(host_.PumpUntil([this] { return pane_->GetFixedCy() != 120; }, 10000));
    host_.PumpFor(100);
    // While the button is down only a translucent line shows where the edge
    // will go: the pane keeps its place and the line darkens the green.
    EXPECT_TRUE(pane_->IsDraggingSeparator());
    EXPECT_EQ(pane_->GetFixedCy(), 173);
    EXPECT_EQ(RectText(pane_->GetBounds()), "0,0-300,120");
    EXPECT_EQ(RectText(rest_->GetBounds()), "0,120-300,260");
    const DWORD line = host_.ScreenPixel(150, 170);
    EXPECT_NE(line, kRestRgb);
    EXPECT_LT((line >> 8) & 0xFF, 0x60u) << std::hex << line;
    EXPECT_EQ(host_.ScreenPixel(150, 140), kRestRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 176), kRestRgb);
    Screenshot("separator_preview.png");

    ASSERT_TRUE(drag.Wait(host_));
    EXPECT_FALSE(pane_->IsDraggingSeparator());
    EXPECT_EQ(RectText(pane_->GetBounds()), "0,0-300,173");
    EXPECT_EQ(RectText(rest_->GetBounds()), "0,173-300,260");
    EXPECT_EQ(host_.ScreenPixel(150, 168), kPaneRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 176), kRestRgb);
    Screenshot("separator_released.png");
}

TEST_F(SeparatorWindow, ImmediateDragFollowsTheMouseAndStopsAtTheMinimum)
{
    pane_->ApplyAttribute(L"sepimm", L"true");
    UnixCommand drag("xdotool mousemove " + At(150, 117) + " mousedown 1 mousemove " + At(150, 60) +
                     " sleep 2 mousemove " + At(150, 20) + " mouseup 1");
    ASSERT_TRUE(host_.PumpUntil([this] { return pane_->GetFixedCy() != 120; }, 10000));
    host_.PumpFor(100);
    // Up by 57 would leave 63: the pane stops at its minimum height, at once.
    EXPECT_TRUE(pane_->IsDraggingSeparator());
    EXPECT_EQ(RectText(pane_->GetBounds()), "0,0-300,100");
    EXPECT_EQ(RectText(rest_->GetBounds()), "0,100-300,260");
    EXPECT_EQ(host_.ScreenPixel(150, 96), kPaneRgb);
    EXPECT_EQ(host_.ScreenPixel(150, 104), kRestRgb);
    Screenshot("separator_immediate_minimum.png");

    ASSERT_TRUE(drag.Wait(host_));
    EXPECT_FALSE(pane_->IsDraggingSeparator());
    EXPECT_EQ(RectText(pane_->GetBounds()), "0,0-300,100");
    EXPECT_EQ(RectText(rest_->GetBounds()), "0,100-300,260");
}

// The cursor over the band is the sizing one. The manager hands the set-cursor
// event the point of the previous move, so each place is moved to twice.
TEST_F(SeparatorWindow, BandShowsTheSizingCursor)
{
    ASSERT_TRUE(RunUnix(host_, "xdotool mousemove " + At(150, 116) + " sleep 0.3 mousemove " + At(151, 117)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
    ASSERT_TRUE(RunUnix(host_, "xdotool mousemove " + At(150, 60) + " sleep 0.3 mousemove " + At(151, 61)));
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
}

}  // namespace
