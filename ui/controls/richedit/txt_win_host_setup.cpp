/*
 * Builds the host with its text services and passes later property changes on to them. Create runs
 * Initialize, which fills the formats, styles and flags before it calls the factory, because the
 * services may query the host while they are being made. The setters follow the same order: they
 * store the new value first and notify second, so a callback made during the notice reads the new
 * state. Font heights and extents are converted from pixels with the device's resolution.
 */
#include <cwchar>

#include "ui/controls/richedit/rich_edit_ui.h"
#include "ui/controls/richedit/text_services_factory.h"
#include "ui/controls/richedit/txt_win_host.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// {8D33F740-CF58-11CE-A89D-00AA006CADC5}
constexpr IID kTextServicesIid = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};

// Twips measure font heights and tabs, himetric units (hundredths of a millimetre) measure
// extents. The default tab of 720 twips is half an inch.
constexpr LONG kTwipsPerInch = 1440;
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kDefaultTabTwips = 720;

// The two layouts order the channels differently: ARGB has red in bits 16 to 23, COLORREF has it
// in the lowest byte. 0xFF102030 becomes 0x00302010, and the alpha is dropped.
COLORREF ArgbToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

CTxtWinHost* CTxtWinHost::Create(CRichEditUI* control, const CREATESTRUCTW* creation)
{
    auto* host = new CTxtWinHost;
    if (!host->Initialize(control, creation)) {
        // The text services (if any) were made with this host: dropping them
        // through the destructor keeps the order the platform expects.
        delete host;
        return nullptr;
    }
    // The caller now owns the single reference set in Initialize and gives it up with Release, not
    // with delete.
    return host;
}

CTxtWinHost::~CTxtWinHost()
{
    // The services are deactivated and released in the body, before any member is destroyed, so
    // that callbacks made while they shut down still find a whole host.
    if (textServices_) {
        textServices_.get()->OnTxInPlaceDeactivate();
        textServices_.reset();
    }
}

CUIManager* CTxtWinHost::Manager() const { return control_ != nullptr ? control_->GetOwnerManager() : nullptr; }

HWND CTxtWinHost::Window() const
{
    CUIManager* manager = Manager();
    return manager != nullptr ? manager->HostWindow() : nullptr;
}

int CTxtWinHost::DevicePixelsPerInch(int axis) const
{
    CUIManager* manager = Manager();
    HDC dc = manager != nullptr ? manager->DeviceContext() : nullptr;
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, axis) : 0;
    // Falls back to the standard 96 when there is no context or no usable answer. The result is
    // used as a divisor, so it must not be 0.
    return dpi > 0 ? dpi : 96;
}

void CTxtWinHost::TakeFontIntoCharFormat(HFONT font)
{
    LOGFONTW logFont = {};
    // A null or unreadable font leaves the current format untouched.
    if (font == nullptr || GetObjectW(font, sizeof(logFont), &logFont) == 0) {
        return;
    }
    // A negative lfHeight is a character height in pixels, and the negated constant turns it
    // positive. For -16 at 96 pixels per inch: -16 * -1440 / 96 = 240 twips, or 12 points.
    // Multiplying first keeps the precision.
    charFormat_.yHeight = logFont.lfHeight * -kTwipsPerInch / DevicePixelsPerInch(LOGPIXELSY);
    charFormat_.yOffset = 0;
    // The old effects are cleared first; otherwise a change from a bold font to a regular one
    // would stay bold.
    charFormat_.dwEffects &= ~static_cast<DWORD>(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    if (logFont.lfWeight >= FW_BOLD) {
        charFormat_.dwEffects |= CFE_BOLD;
    }
    if (logFont.lfItalic) {
        charFormat_.dwEffects |= CFE_ITALIC;
    }
    if (logFont.lfUnderline) {
        charFormat_.dwEffects |= CFE_UNDERLINE;
    }
    charFormat_.bCharSet = logFont.lfCharSet;
    charFormat_.bPitchAndFamily = logFont.lfPitchAndFamily;
    // wcsncpy writes no terminator when the name fills the count, so the last element is set by
    // hand.
    wcsncpy(charFormat_.szFaceName, logFont.lfFaceName, LF_FACESIZE - 1);
    charFormat_.szFaceName[LF_FACESIZE - 1] = L'\0';
}

bool CTxtWinHost::Initialize(CRichEditUI* control, const CREATESTRUCTW* creation)
{
    control_ = control;
    // Counted before the factory runs: a balanced AddRef and Release by the services would
    // otherwise bring the count to zero and delete the host during its own setup.
    references_ = 1;

    charFormat_ = CHARFORMAT2W{};
    charFormat_.cbSize = sizeof(CHARFORMAT2W);
    charFormat_.crTextColor = ArgbToColorRef(control->TextColorValue());
    // The mask names the members that hold valid data; a member filled in but not named here would
    // be ignored.
    charFormat_.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC |
                         CFM_UNDERLINE;
    if (CUIManager* manager = Manager()) {
        TakeFontIntoCharFormat(manager->FontById(control->FontIndex()));
    }

    paraFormat_ = PARAFORMAT2{};
    paraFormat_.cbSize = sizeof(PARAFORMAT2);
    paraFormat_.dwMask = PFM_ALL;
    paraFormat_.wAlignment = PFA_LEFT;
    paraFormat_.cTabCount = 1;
    paraFormat_.rgxTabs[0] = kDefaultTabTwips;

    editStyle_ = ES_MULTILINE;
    richText_ = control->IsRichText();
    // Some text services read the background style only when they are made.
    transparent_ = control->IsTransparentBack();
    maxLength_ = control->TextLimit();
    if (creation != nullptr) {
        // The creation style replaces the whole word, ES_MULTILINE included. Wrapping is then
        // turned on unless one of the horizontal scrolling bits is present.
        editStyle_ = static_cast<DWORD>(creation->style);
        if ((editStyle_ & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0) {
            wordWrap_ = true;
        }
    }
    // Centre is tested first, so it wins when both alignment bits are set.
    if (editStyle_ & ES_CENTER) {
        paraFormat_.wAlignment = PFA_CENTER;
    } else if (editStyle_ & ES_RIGHT) {
        paraFormat_.wAlignment = PFA_RIGHT;
    }
    inPlaceActive_ = true;

    utility::ScopedComPtr<IUnknown> services;
    // The factory yields only an IUnknown, so the text interface is asked for separately by its
    // identifier.
    utility::fillCom(services, [&](IUnknown** slot) { return CurrentTextServicesFactory()(nullptr, this, slot); });
    textServices_ = utility::queryCom<ITextServices>(services.get(), kTextServicesIid);
    if (!textServices_) {
        return false;
    }

    TxShowCaret(TRUE);
    if (creation != nullptr && creation->lpszName != nullptr) {
        if (FAILED(textServices_.get()->TxSetText(creation->lpszName))) {
            return false;
        }
    }
    return true;
}

void CTxtWinHost::SetClientRect(const RECT& rect)
{
    clientRect_ = rect;
    // Converts pixels to himetric: 192 pixels at 96 per inch give 192 * 2540 / 96 = 5080. MulDiv
    // keeps a 64-bit intermediate and rounds to the nearest unit.
    extent_.cx = MulDiv(rect.right - rect.left, kHimetricPerInch, DevicePixelsPerInch(LOGPIXELSX));
    extent_.cy = MulDiv(rect.bottom - rect.top, kHimetricPerInch, DevicePixelsPerInch(LOGPIXELSY));
    if (textServices_) {
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
        // Some text services lay the text out again only when told that the
        // client rectangle itself changed; without this the lines keep the
        // width of the first (empty) rectangle.
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
    }
}

void CTxtWinHost::SetColor(DWORD argb)
{
    charFormat_.crTextColor = ArgbToColorRef(argb);
    if (textServices_) {
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
}

void CTxtWinHost::SetFont(HFONT font)
{
    if (font == nullptr) {
        return;
    }
    TakeFontIntoCharFormat(font);
    if (textServices_) {
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
}

void CTxtWinHost::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    if (textServices_) {
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
    }
}

void CTxtWinHost::SetRichText(bool rich)
{
    richText_ = rich;
    if (textServices_) {
        // TXTBIT_RICHTEXT is a state and not just a change notice, so the second argument carries
        // its new value: 0 under the same mask switches to plain text.
        textServices_.get()->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
    }
}

void CTxtWinHost::ActivateInPlace(const RECT* rect)
{
    // Set ahead of the call and taken back when there are no services or they refuse, so the flag
    // ends up matching the outcome.
    inPlaceActive_ = true;
    if (!textServices_ || FAILED(textServices_.get()->OnTxInPlaceActivate(rect))) {
        inPlaceActive_ = false;
    }
}

bool CTxtWinHost::DoSetCursor(const RECT* rect, POINT point)
{
    const RECT area = rect != nullptr ? *rect : clientRect_;
    // False tells the caller that the cursor was not dealt with. True means only that the services
    // were asked; their own result is not examined.
    if (!PtInRect(&area, point) || !textServices_) {
        return false;
    }
    CUIManager* manager = Manager();
    // Services that are active in place accept null and use the client rectangle they already
    // know. In other cases the rectangle has to be passed.
    const RECT* passed = (inPlaceActive_ && rect == nullptr) ? nullptr : &area;
    textServices_.get()->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr,
                                 manager != nullptr ? manager->DeviceContext() : nullptr, nullptr, passed, point.x,
                                 point.y);
    return true;
}

}  // namespace SkinUI
