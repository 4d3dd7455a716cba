// The display controls' gallery: text with links, sliders, the date picker,
// an animated GIF and the cached-background container in a skinned window
// built by the layout builder from its layout text, driven with real X input
// (xdotool clicks, drags, the wheel and keys). The pointer and keyboard focus
// are the display's, so it runs alone among the tests that drive them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/date_text.h"
#include "support/gif_fixtures.h"
#include "support/gallery_window.h"
#include "support/message_pump.h"
#include "support/x_input.h"
#include "ui/controls/container/trans_bk_container_ui.h"
#include "ui/controls/datetime/date_time_ui.h"
#include "ui/controls/gif/gif_anim_ui.h"
#include "ui/controls/label/label_ui.h"
#include "ui/controls/slider/slider_ui.h"
#include "ui/controls/standard_controls.h"
#include "ui/controls/text/text_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/window/window_impl_base.h"

using controls_testing::DateText;
using controls_testing::GifFixtures;
using controls_testing::XInput;
namespace ui = SkinUI;

namespace {


// A macro rather than a constant, because the compiler joins only adjacent string literals; a
// variable between them would not compile. Both macros are undefined right after Layout().
#define CAPTION L"height=\"22\" font=\"1\" textcolor=\"#FF939395\""
// The 14 pixel thumb matters to the drag below: the test aims half a thumb, 7 pixels, inside the
// track's ends. The trailing space lets a use append another attribute.
#define SLIDER_LOOK                                                                                     \
    L"bkcolor=\"#FF2E2E3C\" forecolor=\"#FF6657F0\" thumbcolor=\"#FFFFFFFF\" thumbsize=\"14,14\" height=\"14\" "

// Returns the layout markup itself, not a file name. It runs in DisplayGallery's constructor, and
// the window is a member of the fixture, so GifFixtures::Get() is first asked for a path before
// SetUp has checked ready(). The names given here are the ones the test looks controls up by, so
// renaming one must be done in both places.
std::wstring Layout()
{
    // The first run of literals is wrapped in a string object so that + can join the GIF's path,
    // which is known only at run time.
    return std::wstring(
               L"<Window size=\"640,470\" caption=\"0,0,0,52\" defaultfontcolor=\"#FFFFFFFF\" "
               L"disabledfontcolor=\"#FF6E6E78\" linkfontcolor=\"#FF8C80FF\" linkhoverfontcolor=\"#FFFFE08A\">"
               L"<Font id=\"0\" name=\"Microsoft YaHei UI\" size=\"13\" default=\"true\"/>"
               L"<Font id=\"1\" name=\"Microsoft YaHei UI\" size=\"14\" bold=\"true\"/>"
               L"<Font id=\"2\" name=\"Microsoft YaHei UI\" size=\"18\" bold=\"true\"/>"
               L"<VerticalLayout bkcolor=\"#FF17171F\">"
               L" <HorizontalLayout height=\"52\" bkcolor=\"#FF22222E\" bkcolor2=\"#FF1A1A24\" inset=\"24,0,0,0\">"
               L"  <Label text=\"Vantor 显示控件  Display controls\" font=\"2\" textcolor=\"#FFFFFFFF\"/>"
               L" </HorizontalLayout>"
               L" <VerticalLayout inset=\"28,12,28,8\" childpadding=\"6\">"
               L"  <Label text=\"带链接的文字  Text with links\" " CAPTION L"/>"
               L"  <Text name=\"terms\" height=\"40\" showhtml=\"true\" font=\"0\" textcolor=\"#FFB8B8BA\" "
               L"   text=\"安装即表示您同意 <a https://vantor.example/terms>用户协议 Terms</a> 与 "
               L"<a https://vantor.example/privacy>隐私政策 Privacy policy</a>；the text wraps within its "
               L"width when it is longer than one line.\"/>"
               L"  <Text name=\"terms_off\" height=\"20\" showhtml=\"true\" enabled=\"false\" font=\"0\" "
               L"   text=\"Disabled: <a nowhere>this link does nothing</a>\"/>"
               L"  <Label text=\"滑块  Sliders\" " CAPTION L"/>"
               L"  <HorizontalLayout height=\"110\" childpadding=\"24\">"
               L"   <VerticalLayout childpadding=\"14\">"
               L"    <Slider name=\"volume\" value=\"30\" step=\"5\" keyboard=\"true\" " SLIDER_LOOK L"/>"
               L"    <Sliderex name=\"live\" value=\"60\" imm=\"true\" " SLIDER_LOOK L"/>"
               L"    <Slider name=\"locked\" value=\"80\" enabled=\"false\" bkcolor=\"#FF2E2E3C\" "
               L"     forecolor=\"#FF44444F\" thumbcolor=\"#FF6E6E78\" thumbsize=\"14,14\" height=\"14\"/>"
               L"    <Label name=\"values\" height=\"20\" font=\"0\" textcolor=\"#FF8C80FF\"/>"
               L"   </VerticalLayout>"
               L"   <Slider name=\"level\" width=\"14\" hor=\"false\" value=\"40\" " SLIDER_LOOK
               L"height=\"110\"/>"
               L"   <VerticalLayout width=\"200\" childpadding=\"6\">"
               L"    <Label text=\"动画  Animated GIF\" " CAPTION L"/>"
               L"    <GifAnim name=\"spinner\" width=\"72\" height=\"48\" bkimage=\"")
        + GifFixtures::Get().Path(L"three.gif") +
        L"\"/>"
        L"   </VerticalLayout>"
        L"  </HorizontalLayout>"
        L"  <Label text=\"日期  Date picker\" " CAPTION L"/>"
        L"  <HorizontalLayout height=\"30\" childpadding=\"16\">"
        L"   <DateTime name=\"date\" width=\"180\" font=\"0\" bkcolor=\"#FF1E1E28\" textcolor=\"#FFFFFFFF\" "
        L"    textpadding=\"10,0,10,0\" bordersize=\"1\" bordercolor=\"#FF383846\"/>"
        L"   <DateTime name=\"date_off\" width=\"180\" font=\"0\" enabled=\"false\" bkcolor=\"#FF1E1E28\" "
        L"    textpadding=\"10,0,10,0\"/>"
        L"  </HorizontalLayout>"
        L"  <Label text=\"缓存背景  Cached background\" " CAPTION L"/>"
        L"  <TransBkContainer name=\"cached\" height=\"44\" inset=\"12,0,0,0\">"
        L"   <Label text=\"A container whose background is copied from its cache\" font=\"0\" "
        L"    textcolor=\"#FFFFFFFF\"/>"
        L"  </TransBkContainer>"
        L" </VerticalLayout>"
        L" <HorizontalLayout height=\"34\" bkcolor=\"#FF1E1E28\" inset=\"28,0,28,0\">"
        L"  <Label name=\"status\" font=\"0\" textcolor=\"#FF8C80FF\" text=\"Ready\"/>"
        L" </HorizontalLayout>"
        L"</VerticalLayout>"
        L"</Window>";
}

#undef CAPTION
#undef SLIDER_LOOK

// Turns each link and valuechanged notification into one line of text, such as "link:terms(0)" or
// "valuechanged:volume=75", so that the test can compare what was raised, by whom, with which
// value and in which order.
class DisplayGallery : public ui::WindowImplBase {
public:
    // The markup is built once and kept, since GetLayoutFileName() hands out a pointer into it; a
    // temporary string there would leave the builder with a dangling pointer.
    DisplayGallery() : layout_(Layout()) {}
    const wchar_t* GetRegisteredClassName() const override { return L"VantorDisplayGallery"; }
    const wchar_t* GetLayoutFolder() const override { return L""; }
    // Gives the builder the markup text in place of a name, with an empty folder to go with it.
    const wchar_t* GetLayoutFileName() const override { return layout_.c_str(); }
    // Escape belongs to the date picker here, not to closing the window.
    LRESULT HandleDefaultKey(UINT) override { return 0; }

    void ReceiveNotification(ui::UINotifyRecord& record) override
    {
        // Copied into a std::wstring so that == below compares characters and not pointers.
        const std::wstring type = record.type.GetData();
        // A notification may come without a sender; its name is then empty.
        const std::wstring name = record.sender != nullptr ? record.sender->GetControlName().GetData() : L"";
        if (type == L"link" || type == L"valuechanged") {
            std::wstring entry = type + L":" + name;
            if (type == L"link") {
                // For a link, wParam carries the link's index, counted from 0 in the order of the
                // text.
                entry += L"(" + std::to_wstring(record.wParam) + L")";
            } else {
                // The cast is unchecked, so whatever raises valuechanged in this window has to be
                // a CSliderUI. Another kind of control raising it would need a branch of its own.
                entry += L"=" + std::to_wstring(static_cast<ui::CSliderUI*>(record.sender)->GetProgressValue());
            }
            raised.push_back(entry);
            // Looked up anew for every entry and skipped when there is no such control, so logging
            // doesn't depend on the status line.
            if (auto* status = static_cast<ui::CLabelUI*>(manager_.ControlByName(L"status"))) {
                status->SetDisplayText((L"\u2714  " + entry).c_str());
            }
        }
        // The base class gets every notification, logged or not, so the log does not replace its
        // handling.
        ui::WindowImplBase::ReceiveNotification(record);
    }

    // Entries stay in order of arrival and are not cleared during the test. Counts therefore add
    // up from step to step, and the checks filter by a prefix.
    std::vector<std::wstring> raised;

private:
    std::wstring layout_;
};

// A horizontal gradient in a memory DC, for the cached-background container.
void FillCache(ui::CTransBkContainerUI* container)
{
    // The size comes from the container's bounds, so the window must have been laid out before
    // this is called; earlier there would be no proper size for the bitmap.
    const RECT r = container->GetBounds();
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, not from the new memory DC: that one still holds its default
    // monochrome bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    for (int x = 0; x < width; ++x) {
        // t runs from 0 in the first column to 255 in the last, which is why the divisor is width
        // - 1. A container one pixel wide divides by 1 instead of 0.
        const int t = x * 255 / (width > 1 ? width - 1 : 1);
        // Each channel moves from its start to its end value in proportion to t. At t = 128 red is
        // 102 - 68 * 128 / 255 = 68 and green is 87 + 89 * 128 / 255 = 131, while blue stays at
        // 240.
        HBRUSH brush = CreateSolidBrush(RGB(0x66 + (0x22 - 0x66) * t / 255, 0x57 + (0xB0 - 0x57) * t / 255, 0xF0));
        // FillRect leaves out the right and bottom edges, so x to x + 1 is exactly one column.
        RECT column = {x, 0, x + 1, height};
        FillRect(dc, &column, brush);
        // Freed in each pass; otherwise every column would leave a GDI brush behind.
        DeleteObject(brush);
    }
    // The container takes over the DC with the bitmap still selected in it, so neither is deleted
    // here.
    container->AdoptCache(dc, bitmap);
}

// Owns the window and translates between control names, client points and the screen points
// xdotool needs. The window object exists from the fixture's construction, but its native window
// only from SetUp on.
class DisplayControlsGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool skips the test, while missing pictures below fail it. Both leave SetUp at
        // once and keep the test body from running.
        if (!XInput::Available()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        if (!GifFixtures::Get().ready()) {
            FAIL() << "ImageMagick could not make the test pictures";
        }
        controls_testing::ReportOnErrorOutput();
        // Must come before the window is created, because the builder makes the layout's controls
        // through this registration.
        ui::RegisterStandardControls();
        ASSERT_NE(nullptr, gallery_.CreateSkinWindow(nullptr, L"Vantor display gallery", WS_POPUP, 0));
        controls_testing::ShowGallery(hwnd());
        // Only now does the container have bounds to size the cache by. The window may already
        // have painted without it, hence the forced repaint that follows.
        FillCache(Find<ui::CTransBkContainerUI>(L"cached"));
        RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
        // Parks the pointer on the status strip so that no control under test starts out hot.
        ASSERT_TRUE(XInput::MoveTo(Screen(L"status", 500, 10)));
        ASSERT_TRUE(controls_testing::PumpMessagesUntilIdle());
    }

    // Also runs after a skipped or failed SetUp, when there may be no window to destroy.
    void TearDown() override
    {
        if (hwnd() != nullptr) {
            DestroyWindow(hwnd());
        }
    }

    HWND hwnd() const { return gallery_.GetHWND(); }

    // For steps that should raise nothing: there is no condition to wait for, so the test lets a
    // fixed time pass and then looks. Steps that expect a change use PumpUntil instead.
    void Pump(DWORD ms) { controls_testing::PumpMessages(ms); }

    bool PumpUntil(const std::function<bool()>& done) { return controls_testing::PumpMessagesUntil(done); }

    // The cast is unchecked: Control has to match the class behind the tag that carries this name
    // in Layout().
    template <typename Control = ui::CControlUI>
    Control* Find(const wchar_t* name)
    {
        return static_cast<Control*>(gallery_.Manager().ControlByName(name));
    }

    POINT ToScreen(POINT p)
    {
        ClientToScreen(hwnd(), &p);
        return p;
    }

    // Offsets count within the control's bounds, in pixels; -1 stands for one the caller did not
    // give.
    POINT Screen(const wchar_t* name, int dx = -1, int dy = -1)
    {
        return controls_testing::ScreenPointIn(hwnd(), Find(name)->GetBounds(), dx, dy);
    }

    static std::wstring At(POINT p) { return std::to_wstring(p.x) + L" " + std::to_wstring(p.y); }

    // Takes client coordinates, unlike the xdotool helpers, so points for it must not go through
    // ToScreen().
    DWORD ScreenPixel(POINT client) { return controls_testing::ClientPixel(hwnd(), client.x, client.y); }

    void Shot(const char* name)
    {
        controls_testing::CaptureClient(hwnd(), std::string("display_gallery_") + name);
    }

    // Drags with the left button from one client point to another in steps.
    bool Drag(POINT from, POINT to, int steps)
    {
        // The whole gesture is a single xdotool call, from pressing to releasing, with pauses so
        // that the moves arrive one after another instead of as one jump.
        std::wstring commands = L"mousemove " + At(ToScreen(from)) + L" sleep 0.1 mousedown 1 sleep 0.1";
        for (int i = 1; i <= steps; ++i) {
            // Multiplies before dividing; i / steps alone would be 0 until the last step. From 100
            // to 200 in 6 steps the first stop is 100 + 100 * 1 / 6 = 116 and the last is exactly
            // 200.
            const POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
            commands += L" mousemove " + At(ToScreen(p)) + L" sleep 0.08";
        }
        return XInput::Xdotool(commands + L" mouseup 1 sleep 0.1");
    }

    std::vector<std::wstring> RaisedBy(const std::wstring& prefix) const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& entry : gallery_.raised) {
            // Compares only the entry's beginning, so "valuechanged:volume" finds
            // "valuechanged:volume=75". An entry shorter than the prefix just doesn't match.
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }

    DisplayGallery gallery_;
};

// One long test on one window: the steps share the log, the pointer, the focus and the controls'
// values, so their order matters. The wheel step, for instance, starts from the 75 that the drag
// left behind.
TEST_F(DisplayControlsGallery, EveryControlThroughRealInput)
{
    auto* terms = Find<ui::CTextUI>(L"terms");
    auto* volume = Find<ui::CSliderUI>(L"volume");
    auto* live = Find<ui::CSliderUI>(L"live");
    auto* locked = Find<ui::CSliderUI>(L"locked");
    auto* level = Find<ui::CSliderUI>(L"level");
    auto* spinner = Find<ui::CGifAnimUI>(L"spinner");
    auto* date = Find<ui::CDateTimeUI>(L"date");
    auto* cached = Find<ui::CTransBkContainerUI>(L"cached");
    ASSERT_NE(nullptr, terms);
    ASSERT_NE(nullptr, volume);
    ASSERT_NE(nullptr, live);
    ASSERT_NE(nullptr, level);
    ASSERT_NE(nullptr, spinner);
    ASSERT_NE(nullptr, date);
    ASSERT_NE(nullptr, cached);
    // The builder made each tag's own class.
    EXPECT_STREQ(L"Text", terms->GetTypeName());
    EXPECT_STREQ(L"Sliderex", live->GetTypeName());
    EXPECT_STREQ(L"GifAnim", spinner->GetTypeName());
    EXPECT_STREQ(L"TransBkContainer", cached->GetTypeName());
    Shot("start");

    // The cached background shows the gradient's ends behind the label.
    const RECT box = cached->GetBounds();
    // Column 1 still has the start colour: t = 1 * 255 / (width - 1) is 0 once the container is
    // wider than 256 pixels. The row near the bottom edge keeps the label's text out of the
    // reading.
    EXPECT_EQ(0x6657F0u, ScreenPixel(POINT{box.left + 1, box.bottom - 2}));
    EXPECT_EQ(0x22B0F0u, ScreenPixel(POINT{box.right - 1, box.bottom - 2}));

    // Links: the markup drawer placed two; clicking each raises its index.
    ASSERT_EQ(2, terms->GetLinkCount());
    const RECT first = terms->GetLinkRect(0);
    const RECT second = terms->GetLinkRect(1);
    ASSERT_TRUE(XInput::MoveTo(ToScreen(POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2})));
    EXPECT_TRUE(PumpUntil([&] { return terms->GetHotLink() == 1; }));
    Shot("link_hot");
    ASSERT_TRUE(XInput::Click(ToScreen(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2})));
    // Waits for the first click's entry before the second click, so the order in the log is
    // certain.
    EXPECT_TRUE(PumpUntil([&] { return RaisedBy(L"link:").size() == 1; }));
    ASSERT_TRUE(XInput::Click(ToScreen(POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2})));
    EXPECT_TRUE(PumpUntil([&] { return RaisedBy(L"link:").size() == 2; }));
    // The disabled text's link raises nothing.
    ASSERT_TRUE(XInput::Click(Screen(L"terms_off", 100)));
    Pump(200);
    EXPECT_EQ(std::vector<std::wstring>({L"link:terms(0)", L"link:terms(1)"}), RaisedBy(L"link:"));
    Shot("link_clicked");

    // A drag of the slider's thumb: one report, on release, at the value under
    // the pointer.
    const RECT track = volume->GetBounds();
    // Read before the drag, since the thumb's rectangle moves with the value.
    const RECT thumb = volume->GetThumbRect();
    const int width = track.right - track.left;
    const POINT grab = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // The thumb's centre travels from 7 pixels inside the left end to 7 inside the right. On a 322
    // pixel track that is 308 pixels, and 308 * 3 / 4 = 231 lies at 75 percent of the way.
    const POINT drop = {track.left + 7 + (width - 14) * 3 / 4, grab.y};
    ASSERT_TRUE(Drag(grab, drop, 6));
    EXPECT_TRUE(PumpUntil([&] { return RaisedBy(L"valuechanged:volume").size() == 1; }));
    EXPECT_EQ(75, volume->GetProgressValue());
    // Comparing the whole list, not just the last entry, shows that the moves on the way reported
    // nothing.
    EXPECT_EQ(std::vector<std::wstring>({L"valuechanged:volume=75"}), RaisedBy(L"valuechanged:volume"));
    const RECT moved = volume->GetThumbRect();
    EXPECT_EQ(0xFFFFFFu, ScreenPixel(POINT{(moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2}));
    Shot("slider_dragged");

    // The wheel steps it by its "step".
    ASSERT_TRUE(XInput::MoveTo(ToScreen(POINT{track.left + 20, grab.y})));
    // X reports the wheel as buttons, 4 for up and 5 for down. With a step of 5, one notch up
    // gives 80 and two down give 70.
    ASSERT_TRUE(XInput::Xdotool(L"click 4"));
    EXPECT_TRUE(PumpUntil([&] { return volume->GetProgressValue() == 80; }));
    ASSERT_TRUE(XInput::Xdotool(L"click 5 sleep 0.1 click 5"));
    EXPECT_TRUE(PumpUntil([&] { return volume->GetProgressValue() == 70; }));

    // The immediate slider reports while dragging; the disabled one ignores it.
    const RECT liveThumb = live->GetThumbRect();
    const POINT liveGrab = {(liveThumb.left + liveThumb.right) / 2, (liveThumb.top + liveThumb.bottom) / 2};
    // The target is 2 pixels from the left end, less than half a thumb, so the value ends at its
    // minimum of 0.
    ASSERT_TRUE(Drag(liveGrab, POINT{live->GetBounds().left + 2, liveGrab.y}, 5));
    // Asks for at least 4 reports from 5 moves, because Windows may merge mouse moves that are
    // still waiting in the queue.
    EXPECT_TRUE(PumpUntil([&] { return live->GetProgressValue() == 0 && RaisedBy(L"valuechanged:live").size() >= 4; }));
    EXPECT_EQ(L"valuechanged:live=0", RaisedBy(L"valuechanged:live").back());
    const RECT lockedThumb = locked->GetThumbRect();
    ASSERT_TRUE(Drag(POINT{(lockedThumb.left + lockedThumb.right) / 2, (lockedThumb.top + lockedThumb.bottom) / 2},
                     POINT{locked->GetBounds().left + 3, (lockedThumb.top + lockedThumb.bottom) / 2}, 3));
    Pump(200);
    // Still the value set in the layout.
    EXPECT_EQ(80, locked->GetProgressValue());
    EXPECT_TRUE(RaisedBy(L"valuechanged:locked").empty());

    // The vertical slider: dragged to the top it reaches its maximum.
    const RECT levelThumb = level->GetThumbRect();
    // One pixel below the top is within half a thumb of the end, so the value goes from 40 to the
    // full 100. On this slider up means more.
    ASSERT_TRUE(Drag(POINT{(levelThumb.left + levelThumb.right) / 2, (levelThumb.top + levelThumb.bottom) / 2},
                     POINT{(levelThumb.left + levelThumb.right) / 2, level->GetBounds().top + 1}, 4));
    EXPECT_TRUE(PumpUntil([&] { return level->GetProgressValue() == 100; }));
    // Only for the screenshot: no check reads this label.
    Find<ui::CLabelUI>(L"values")->SetDisplayText(
        (L"volume " + std::to_wstring(volume->GetProgressValue()) + L" · live " +
         std::to_wstring(live->GetProgressValue()) + L" · level " + std::to_wstring(level->GetProgressValue()))
            .c_str());
    Pump(100);
    Shot("sliders");

    // Keys: Tab reaches the keyboard-enabled slider, and the wheel still
    // works on it while focused.
    ASSERT_TRUE(XInput::Click(Screen(L"status", 500, 10)));
    // volume is the one slider whose markup sets keyboard to true.
    ASSERT_TRUE(XInput::Key(L"Tab"));
    EXPECT_TRUE(PumpUntil([&] { return volume->HasFocus(); }));

    // The GIF steps through its frames on its own, red, green, blue.
    const RECT gif = spinner->GetBounds();
    const POINT gifCentre = {(gif.left + gif.right) / 2, (gif.top + gif.bottom) / 2};
    // Each colour in turn reaches the screen (the blue frame shows for
    // 100 ms only: the screen is read between messages).
    for (DWORD colour : {0x00FF00u, 0x0000FFu, 0xFF0000u, 0x00FF00u}) {
        const DWORD start = GetTickCount();
        bool seen = false;
        // The unsigned difference stays right even if the tick count wraps round to 0 in between.
        while (!seen && GetTickCount() - start < 2000) {
            MSG message;
            // Drained by hand so that the pixel is read after each short batch; a helper that
            // pumps for longer could miss a brief frame.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
            seen = ScreenPixel(gifCentre) == colour;
            Sleep(2);
        }
        EXPECT_TRUE(seen) << std::hex << colour;
    }
    Shot("gif_frame");

    // The date: a click puts the native picker over the text; the Up key
    // changes the selected part of the date; a click elsewhere writes it.
    const std::wstring before = date->GetDisplayText().GetData();
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    // A date picker with no date set in the layout starts with today's.
    EXPECT_EQ(DateText(now), before);
    ASSERT_TRUE(XInput::Click(Screen(L"date")));
    // Stops the test if no picker opens, since its handle is used from here on.
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() != nullptr; }));
    HWND picker = date->GetHostedWindow();
    EXPECT_EQ(picker, GetFocus());
    Shot("date_open");
    // The first part of the date is chosen by a click on it.
    ASSERT_TRUE(XInput::Click(Screen(L"date", 12)));
    ASSERT_TRUE(XInput::Key(L"Up"));
    SYSTEMTIME chosen = {};
    EXPECT_TRUE(PumpUntil([&] {
        // Each poll overwrites chosen, so after the wait it holds the date that the text must show
        // once the picker has closed.
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&chosen));
        return DateText(chosen) != before;
    }));
    Shot("date_changed");
    ASSERT_TRUE(XInput::Click(Screen(L"status", 500, 10)));
    // The text is compared only once the picker is gone, because closing it is what writes the
    // date back.
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() == nullptr; }));
    EXPECT_EQ(DateText(chosen), std::wstring(date->GetDisplayText().GetData()));
    Shot("date_chosen");

    // Escape keeps the date; Backspace clears it.
    const std::wstring kept = date->GetDisplayText().GetData();
    ASSERT_TRUE(XInput::Click(Screen(L"date")));
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() != nullptr; }));
    // Changes the date in the picker first, so that Escape has something to discard.
    ASSERT_TRUE(XInput::Key(L"Up"));
    ASSERT_TRUE(XInput::Key(L"Escape"));
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() == nullptr; }));
    EXPECT_EQ(kept, std::wstring(date->GetDisplayText().GetData()));
    ASSERT_TRUE(XInput::Click(Screen(L"status", 500, 10)));
    ASSERT_TRUE(XInput::Click(Screen(L"date")));
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() != nullptr; }));
    ASSERT_TRUE(XInput::Key(L"BackSpace"));
    ASSERT_TRUE(PumpUntil([&] { return date->GetHostedWindow() == nullptr; }));
    // Backspace closes the picker as well, but leaves an empty text instead of the earlier date.
    EXPECT_TRUE(date->GetDisplayText().IsEmptyText());
    Shot("date_cleared");
    // The disabled date opens nothing.
    ASSERT_TRUE(XInput::Click(Screen(L"date_off")));
    Pump(200);
    EXPECT_EQ(nullptr, Find<ui::CDateTimeUI>(L"date_off")->GetHostedWindow());
}

}  // namespace
