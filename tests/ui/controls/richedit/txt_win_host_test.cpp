/*
 * Tests the object through which the text services talk to a rich edit: its measurements, default
 * formats, property bits, scroll bar calls, resize requests and caret. Most tests open a window
 * with one configured edit and then call the host directly, playing the part of the text services.
 * Attributes must be set before the window exists, because the text services are made when the
 * edit joins it. The last tests swap the factory that creates the text services to see how the
 * control behaves without them, and put the former factory back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/edit_window_fixture.h"
#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/richedit/text_services_factory.h"
#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

using SkinUI::CRichEditUI;
using SkinUI::CTxtWinHost;
using SkinUI::CVerticalLayoutUI;
using testing_support::ControlsWindow;

namespace {

// A window holding one rich edit configured by `attributes` before it is
// initialised (its text services are made when it joins the window).
class HostWindow {
public:
    explicit HostWindow(const wchar_t* attributes)
    {
        auto* root = new CVerticalLayoutUI;
        root->ApplyAttribute(L"bkcolor", L"#FF17171F");
        edit_ = new CRichEditUI;
        // The attributes have to be applied before the window is created below, since the text
        // services are set up from the style they find at that moment.
        edit_->ApplyAttributeString(attributes);
        root->AppendChild(edit_);
        window_ = std::make_unique<ControlsWindow>(320, 240, root);
    }

    CRichEditUI* edit() const { return edit_; }
    // Belongs to the edit, so it must not be used after the window is gone. Tests check it for
    // null before the first use.
    CTxtWinHost* host() const { return edit_->TextHost(); }
    ControlsWindow& window() { return *window_; }

private:
    CRichEditUI* edit_ = nullptr;
    std::unique_ptr<ControlsWindow> window_;
};

TEST(TextHost, TheExtentIsTheClientRectangleInHimetric)
{
    HostWindow window(L"");
    ASSERT_NE(nullptr, window.host());
    // The expected numbers below hold only at 96 pixels per inch, so another resolution stops the
    // test here.
    ASSERT_EQ(96, GetDeviceCaps(window.window().manager().DeviceContext(), LOGPIXELSY));
    window.host()->SetClientRect(RECT{10, 20, 310, 220});
    const SIZEL extent = window.host()->Extent();
    // HIMETRIC has 2540 units to the inch. The width is 300 * 2540 / 96 = 7937.5, which rounds to
    // 7938, and the height is 200 * 2540 / 96 = 5291.67, which rounds to 5292.
    EXPECT_EQ(7938, extent.cx);
    EXPECT_EQ(5292, extent.cy);
    SIZEL answered = {};
    EXPECT_EQ(S_OK, window.host()->TxGetExtent(&answered));
    EXPECT_EQ(7938, answered.cx);
    RECT client = {};
    window.host()->TxGetClientRect(&client);
    // The client rectangle stays in pixels and keeps its offset. Only the extent is converted.
    EXPECT_EQ(10, client.left);
    EXPECT_EQ(220, client.bottom);
}

TEST(TextHost, TheTextColourDropsAlphaAndKeepsItsChannels)
{
    HostWindow window(L"textcolor=\"#FF112233\"");
    ASSERT_NE(nullptr, window.host());
    // The attribute is written as alpha, red, green, blue, while a COLORREF keeps red in its
    // lowest byte. Red and blue therefore change places: 0xFF112233 becomes 0x00332211.
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), window.host()->DefaultCharFormat().crTextColor);
    window.edit()->SetTextColorValue(0x80A0B0C0);
    // A half-transparent colour is not blended with anything. The alpha byte is dropped, and the
    // change reaches the format although the window already exists.
    EXPECT_EQ(RGB(0xA0, 0xB0, 0xC0), window.host()->DefaultCharFormat().crTextColor);
}

TEST(TextHost, TheDefaultFormatsComeFromTheWindowFont)
{
    HostWindow window(L"");
    ASSERT_NE(nullptr, window.host());
    const CHARFORMAT2W& format = window.host()->DefaultCharFormat();
    EXPECT_EQ(sizeof(CHARFORMAT2W), format.cbSize);
    // The size tells the text services which version of the structure they are given, so the exact
    // number is pinned.
    EXPECT_EQ(116u, format.cbSize);
    LOGFONTW font = {};
    ASSERT_NE(0, GetObjectW(window.window().manager().FontById(-1), sizeof(font), &font));
    // Heights are in twips, 1440 to the inch, and a font's character height is negative. A font of
    // -12 gives -12 * -1440 / 96 = 180 twips, which is 9 points.
    EXPECT_EQ(font.lfHeight * -1440 / 96, format.yHeight);
    EXPECT_STREQ(font.lfFaceName, format.szFaceName);
    const PARAFORMAT2& paragraph = window.host()->DefaultParaFormat();
    EXPECT_EQ(188u, paragraph.cbSize);
    EXPECT_EQ(PFA_LEFT, paragraph.wAlignment);
    EXPECT_EQ(1, paragraph.cTabCount);
    // 720 twips is half an inch.
    EXPECT_EQ(720, paragraph.rgxTabs[0]);

    // A null font changes nothing; a bold one is taken in.
    window.host()->SetFont(nullptr);
    EXPECT_EQ(font.lfHeight * -1440 / 96, window.host()->DefaultCharFormat().yHeight);
    // The TRUE after the weight asks for italic, and underline and strikeout are off, so exactly
    // two effects are expected below.
    HFONT bold = CreateFontW(-20, 0, 0, 0, FW_BOLD, TRUE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    window.host()->SetFont(bold);
    // 20 * 1440 / 96 = 300 twips, or 15 points.
    EXPECT_EQ(20 * 1440 / 96, window.host()->DefaultCharFormat().yHeight);
    EXPECT_EQ(static_cast<DWORD>(CFE_BOLD | CFE_ITALIC), window.host()->DefaultCharFormat().dwEffects);
    DeleteObject(bold);
}

TEST(TextHost, PropertyBitsFollowTheStyle)
{
    struct Row {
        const wchar_t* attributes;
        DWORD expected;
    };
    // The bits of an edit with no attributes. Each row adds or removes one bit, so a change that
    // leaks into another bit is caught too.
    const DWORD base = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP;
    const Row rows[] = {
        {L"", base},
        {L"readonly=\"true\"", base | TXTBIT_READONLY},
        {L"password=\"true\"", base | TXTBIT_USEPASSWORD},
        {L"rich=\"false\"", base & ~TXTBIT_RICHTEXT},
        {L"multiline=\"false\"", base & ~TXTBIT_MULTILINE},
        {L"multiline=\"no\"", base},
        {L"autohscroll=\"true\"", base & ~TXTBIT_WORDWRAP},
        {L"hscrollbar=\"true\"", base & ~TXTBIT_WORDWRAP},
    };
    for (const Row& row : rows) {
        // A fresh window for each row, because the attributes have to be there before the text
        // services are made.
        HostWindow window(row.attributes);
        ASSERT_NE(nullptr, window.host()) << row.attributes;
        DWORD bits = 0;
        EXPECT_EQ(S_OK, window.host()->TxGetPropertyBits(0xFFFFFFFF, &bits));
        EXPECT_EQ(row.expected, bits) << row.attributes;
        // The first argument is a mask: only the bits asked for may come back, even when others
        // are set.
        window.host()->TxGetPropertyBits(TXTBIT_READONLY, &bits);
        EXPECT_EQ(row.expected & TXTBIT_READONLY, bits);
    }
}

TEST(TextHost, AlignmentAndScrollBarStyle)
{
    struct Row {
        const wchar_t* attributes;
        WORD alignment;
        DWORD scrollBars;
    };
    // The alignment is checked as the paragraph value and the scroll bars as raw style bits. The
    // scroll bar rows keep left alignment, which shows that the two do not disturb each other.
    const Row rows[] = {
        {L"align=\"left\"", PFA_LEFT, 0},
        {L"align=\"center\"", PFA_CENTER, 0},
        {L"align=\"right\"", PFA_RIGHT, 0},
        {L"align=\"center right\"", PFA_RIGHT, 0},
        {L"align=\"right left\"", PFA_RIGHT, 0},  // keywords apply left, center, right
        {L"vscrollbar=\"true\" autovscroll=\"true\"", PFA_LEFT,
         static_cast<DWORD>(WS_VSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL)},
        {L"hscrollbar=\"true\" autohscroll=\"true\"", PFA_LEFT,
         static_cast<DWORD>(WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOHSCROLL)},
    };
    for (const Row& row : rows) {
        HostWindow window(row.attributes);
        ASSERT_NE(nullptr, window.host()) << row.attributes;
        EXPECT_EQ(row.alignment, window.host()->DefaultParaFormat().wAlignment) << row.attributes;
        DWORD bars = 0;
        window.host()->TxGetScrollBars(&bars);
        EXPECT_EQ(row.scrollBars, bars) << row.attributes;
    }
}

TEST(TextHost, TheScrollRangeShowsTheBarOnlyForContentTallerThanTheClient)
{
    HostWindow window(L"vscrollbar=\"true\"");
    ASSERT_NE(nullptr, window.host());
    SkinUI::CScrollBarUI* bar = window.edit()->GetVertScrollBar();
    ASSERT_NE(nullptr, bar);
    // The client is 358 pixels high, and this height decides below whether the bar is needed.
    window.host()->SetClientRect(RECT{0, 0, 200, 358});
    window.host()->TxSetScrollRange(SB_VERT, 0, 500, TRUE);
    EXPECT_TRUE(bar->IsShown());
    // The bar's range is the content height minus the visible height: 500 - 358 = 142.
    EXPECT_EQ(142, bar->GetValueRange());
    window.host()->TxSetScrollPos(SB_VERT, 40, TRUE);
    EXPECT_EQ(40, bar->GetScrollValue());
    window.host()->TxSetScrollRange(SB_VERT, 0, 300, TRUE);
    // Content of 300 fits into 358 pixels, so there is nothing to scroll and the bar is hidden.
    EXPECT_FALSE(bar->IsShown());
    // No horizontal bar: nothing to do, still answered.
    EXPECT_TRUE(window.host()->TxSetScrollRange(SB_HORZ, 0, 900, TRUE));
    EXPECT_EQ(nullptr, window.edit()->GetHorzScrollBar());
    // Enabling makes the bar, and shows it unless both arrows are off.
    EXPECT_TRUE(window.host()->TxEnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH));
    ASSERT_NE(nullptr, window.edit()->GetHorzScrollBar());
    // Making the horizontal bar must not remove the vertical one.
    EXPECT_NE(nullptr, window.edit()->GetVertScrollBar());
    window.host()->TxShowScrollBar(SB_BOTH, FALSE);
    EXPECT_FALSE(window.edit()->GetHorzScrollBar()->IsShown());
    EXPECT_FALSE(bar->IsShown());
    window.host()->TxEnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    // Enabling shows the bar again, although the content set last would fit without it.
    EXPECT_TRUE(bar->IsShown());
}

TEST(TextHost, QueryInterfaceAnswersTheHostAndIUnknownOnly)
{
    HostWindow window(L"");
    CTxtWinHost* host = window.host();
    ASSERT_NE(nullptr, host);
    // The identifier of ITextHost, written out in full.
    const IID textHost = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
    void* answer = nullptr;
    ASSERT_EQ(S_OK, host->QueryInterface(textHost, &answer));
    // The cast picks the ITextHost part of the object, which is the address a caller asking for
    // that interface must receive.
    EXPECT_EQ(static_cast<ITextHost*>(host), answer);
    // A successful query adds a reference that the caller has to give back. One reference is left
    // after that, so the count has not drifted.
    EXPECT_EQ(1u, host->Release());
    ASSERT_EQ(S_OK, host->QueryInterface(__uuidof(IUnknown), &answer));
    EXPECT_EQ(1u, host->Release());
    // Starting from a non-null value proves that a refused query really clears the pointer.
    answer = &window;
    EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(__uuidof(IDispatch), &answer));
    EXPECT_EQ(nullptr, answer);
}

TEST(TextHost, ARequestedResizeKeepsTheTopLeftCorner)
{
    HostWindow window(L"");
    ASSERT_NE(nullptr, window.host());
    window.host()->SetClientRect(RECT{12, 30, 212, 130});
    REQRESIZE request = {};
    // Only the size of the requested rectangle counts. Placed at the corner (12, 30), 150 by 60
    // ends at 12 + 150 = 162 and 30 + 60 = 90.
    request.rc = RECT{0, 0, 150, 60};
    EXPECT_EQ(S_OK, window.host()->TxNotify(EN_REQUESTRESIZE, &request));
    const RECT client = window.host()->ClientRect();
    EXPECT_EQ(12, client.left);
    EXPECT_EQ(30, client.top);
    EXPECT_EQ(162, client.right);
    EXPECT_EQ(90, client.bottom);
    EXPECT_EQ(S_OK, window.host()->TxNotify(EN_REQUESTRESIZE, nullptr));
}

// In a normal window the old caret is repainted only after a size event.
TEST(TextHost, ACaretMoveInvalidatesTheOldCaretOnlyWhenAFreshOneIsNeeded)
{
    HostWindow window(L"");
    CTxtWinHost* host = window.host();
    ASSERT_NE(nullptr, host);
    HWND hwnd = window.window().host().hwnd();
    host->TxCreateCaret(nullptr, 2, 16);
    host->TxSetCaretPos(20, 20);
    // Clears the update region, so anything found in it afterwards comes from the next caret move.
    ValidateRect(hwnd, nullptr);
    host->TxSetCaretPos(40, 20);
    RECT update = {};
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));

    host->NeedFreshCaret();
    host->TxSetCaretPos(60, 20);
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    // The area is that of the old caret, not the new one: it stood at (40, 20) and is 2 by 16, so
    // it covers 40 to 42 and 20 to 36.
    EXPECT_EQ(40, update.left);
    EXPECT_EQ(20, update.top);
    EXPECT_EQ(42, update.right);
    EXPECT_EQ(36, update.bottom);
    // The flag is used up.
    ValidateRect(hwnd, nullptr);
    host->TxSetCaretPos(80, 20);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

// ---- Platforms without text services, through the factory seam ----

HRESULT WINAPI FailingFactory(IUnknown*, ITextHost*, IUnknown** services)
{
    *services = nullptr;
    // The failure is reported both ways, by the result code and by the null pointer set above.
    return E_FAIL;
}

// An object that is no text services at all.
class NotTextServices : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, __uuidof(IUnknown))) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        // A request for the text services interface ends here, so creation appears to succeed but
        // the object cannot be used.
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Release never deletes, because the only instance is a global. The count starts at zero, so
    // it must return to zero once every reference is given back.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    ULONG references = 0;
};

NotTextServices g_notTextServices;

HRESULT WINAPI WrongObjectFactory(IUnknown*, ITextHost*, IUnknown** services)
{
    // The caller receives one reference, as with any COM creation function, and has to release it
    // even if the object turns out to be useless.
    g_notTextServices.AddRef();
    *services = &g_notTextServices;
    return S_OK;
}

// Swaps the factory for the length of a scope. The destructor puts the former one back even when a
// failed ASSERT leaves the test early, so later tests are not affected.
class FactoryScope {
public:
    explicit FactoryScope(SkinUI::TextServicesFactory factory)
        : previous_(SkinUI::ReplaceTextServicesFactory(factory))
    {
    }
    ~FactoryScope() { SkinUI::ReplaceTextServicesFactory(previous_); }

private:
    SkinUI::TextServicesFactory previous_;
};

TEST(TextHost, WithoutTextServicesTheControlKeepsItsBackgroundAndHoldsNoText)
{
    struct Row {
        const char* name;
        SkinUI::TextServicesFactory factory;
    };
    const Row rows[] = {{"refused", &FailingFactory}, {"no ITextServices", &WrongObjectFactory}};
    for (const Row& row : rows) {
        // Declared before the window, so the factory is in place when the edit joins it and is
        // restored only after the window is gone.
        FactoryScope scope(row.factory);
        HostWindow window(L"bkcolor=\"#FF2A2A36\" text=\"license\" vscrollbar=\"true\"");
        CRichEditUI* edit = window.edit();
        EXPECT_FALSE(edit->HasTextServices()) << row.name;
        LRESULT result = 7;
        // S_FALSE tells the caller that there was nobody to take the message.
        EXPECT_EQ(S_FALSE, edit->SendToTextServices(WM_CHAR, 'a', 0, &result));
        EXPECT_TRUE(edit->GetDisplayText().IsEmptyText());
        EXPECT_EQ(0, edit->TextLength());
        edit->SetDisplayText(L"other");
        EXPECT_TRUE(edit->GetDisplayText().IsEmptyText());
        // Scrolling without text services must simply do nothing, even though a scroll bar was
        // asked for.
        edit->ScrollLineDown();
        window.window().Settle();
        const RECT bounds = edit->GetBounds();
        EXPECT_EQ(0x2A2A36u, window.window().host().ScreenPixel(bounds.left + 5, bounds.top + 5));
    }
    // Both windows are gone by now. Zero means that the control released the wrong object after
    // finding that it was no text services.
    EXPECT_EQ(0u, g_notTextServices.references);
}

TEST(TextHost, TheFactoryCanBeRestoredToThePlatformsOwn)
{
    EXPECT_NE(nullptr, SkinUI::PlatformTextServicesFactory());
    const SkinUI::TextServicesFactory previous = SkinUI::ReplaceTextServicesFactory(&FailingFactory);
    EXPECT_EQ(&FailingFactory, SkinUI::CurrentTextServicesFactory());
    SkinUI::ReplaceTextServicesFactory(previous);
    // This holds only if no earlier test left its own factory behind, which is why the other test
    // uses FactoryScope.
    EXPECT_EQ(SkinUI::PlatformTextServicesFactory(), SkinUI::CurrentTextServicesFactory());
}

}  // namespace
