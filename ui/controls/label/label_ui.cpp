/*
 * Stores a label's text settings, measures the text for layout and paints it plainly, as markup or
 * with GDI+ effects. Setters that can change the text's extent set sizeDirty_, and MeasureSize
 * caches its result until that flag, or a new available size for multi-line text, forces another
 * pass. Painting fills in missing colours first, then hands the padded rectangle either to the
 * effect painter or to DrawTextContent, which measuring also uses so that both agree on font and
 * markup.
 */
#include "ui/controls/label/label_ui.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "ui/controls/label/label_text_effect.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace SkinUI {
namespace {

// SetGlowBlur ignores anything smaller, so zero and negative blurs never reach glowBlur_.
constexpr float kMinimumGlowBlur = 0.0001f;
// Room above and below a single line of text.
constexpr int kSingleLineExtraHeight = 8;
// Stands in for "no limit" in the direction in which a measured text may grow.
constexpr LONG kUnboundedExtent = 9999;

}  // namespace

CLabelUI::CLabelUI() = default;

CLabelUI::~CLabelUI()
{
    // A zero token means that the session was never started or failed to start; each successful
    // GdiplusStartup needs exactly one shutdown.
    if (gdiplusToken_ != 0) {
        Gdiplus::GdiplusShutdown(gdiplusToken_);
    }
}

// Every label with an effect holds its own GDI+ session, so the effect
// painter works in whichever window the label ends up in. It starts on the
// first effect paint: loading GDI+ costs a window full of plain labels
// its first paint.
void CLabelUI::StartGdiplusOnce()
{
    if (gdiplusStartTried_) {
        return;
    }
    // Set before the attempt, so a failed start is not repeated on every paint.
    gdiplusStartTried_ = true;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != Gdiplus::Ok) {
        gdiplusToken_ = 0;
    }
}

const wchar_t* CLabelUI::GetTypeName() const { return L"Label"; }

void* CLabelUI::LookupInterface(const wchar_t* name)
{
    // The pointer leaves as void*, so a caller has to cast it back to exactly CLabelUI*. The
    // comparison is case-sensitive.
    if (name != nullptr && wcscmp(name, L"Label") == 0) {
        return this;
    }
    return CControlUI::LookupInterface(name);
}

void CLabelUI::SetDisplayText(const wchar_t* text)
{
    CControlUI::SetDisplayText(text);
    sizeDirty_ = true;
    if (effectEnabled_) {
        // Points at the member itself, not at a copy, so it keeps following later changes of the
        // text.
        glowText_ = &text_;
    }
}

void CLabelUI::SetFixedCx(int cx)
{
    sizeDirty_ = true;
    CControlUI::SetFixedCx(cx);
}

void CLabelUI::SetFixedCy(int cy)
{
    sizeDirty_ = true;
    CControlUI::SetFixedCy(cy);
}

void CLabelUI::HandleEvent(UIEventRecord& event)
{
    // Both focus events end here: they only update the flag, and the base class does not see them.
    if (event.type == kUIEventSetFocus) {
        focused_ = true;
        return;
    }
    if (event.type == kUIEventKillFocus) {
        focused_ = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

void CLabelUI::SetEnabledTextColor(DWORD color) { StoreAndRepaint(textColor_, color); }
void CLabelUI::SetDisabledTextColor(DWORD color) { StoreAndRepaint(disabledTextColor_, color); }

// The stored index already includes the scaling offset: with an offset of 10, index 2 is kept as
// 12. Feeding GetFontIndex back into this setter would therefore add the offset a second time.
void CLabelUI::SetFontIndex(int index)
{
    if (CUIManager::IsScalingEnabled() && !noScale_) {
        index += CUIManager::ScaledFontOffset();
    }
    fontIndex_ = index;
    sizeDirty_ = true;
    RequestRepaint();
}

void CLabelUI::SetTextMargins(int left, int top, int right, int bottom)
{
    // Kept in scaled units, which is also what GetTextMargins returns; measuring and painting use
    // them without scaling again.
    textPadding_ = RECT{ScaleForDisplay(left), ScaleForDisplay(top), ScaleForDisplay(right), ScaleForDisplay(bottom)};
    sizeDirty_ = true;
    RequestRepaint();
}

void CLabelUI::SetMarkupEnabled(bool enabled)
{
    if (markup_ == enabled) {
        return;
    }
    markup_ = enabled;
    sizeDirty_ = true;
    RequestRepaint();
}

void CLabelUI::SetMultiLine(bool multiLine)
{
    // DT_SINGLELINE is the flag by which MeasureSize picks its branch, so it has to go when word
    // wrapping comes in.
    if (multiLine) {
        textStyle_ = (textStyle_ | DT_WORDBREAK) & ~static_cast<UINT>(DT_SINGLELINE);
    } else {
        textStyle_ |= DT_SINGLELINE;
    }
    sizeDirty_ = true;
}

// The width bounds need no sizeDirty_, because MeasureSize applies them after the cached
// measurement.
void CLabelUI::SetAutoMinCx(int cx) { autoMinCx_ = ScaleForDisplay(cx); }
void CLabelUI::SetAutoMaxCx(int cx) { autoMaxCx_ = ScaleForDisplay(cx); }

void CLabelUI::SetEffectEnabled(bool enabled)
{
    effectEnabled_ = enabled;
    if (enabled) {
        glowText_ = &text_;
    }
    RequestRepaint();
}

void CLabelUI::SetGlowEnabled(bool enabled) { StoreAndRepaint(glowEnabled_, enabled); }
void CLabelUI::SetStrokeEnabled(bool enabled) { StoreAndRepaint(strokeEnabled_, enabled); }
void CLabelUI::SetShadowEnabled(bool enabled) { StoreAndRepaint(shadowEnabled_, enabled); }

void CLabelUI::SetGlowBlur(float blur)
{
    if (blur < kMinimumGlowBlur) {
        return;
    }
    glowBlur_ = blur;
    RequestRepaint();
}

void CLabelUI::SetGradientAngle(int angle) { StoreAndRepaint(gradientAngle_, angle); }
void CLabelUI::SetGradientLength(int length) { StoreAndRepaint(gradientLength_, length); }
void CLabelUI::SetGradientEndColor(DWORD color) { StoreAndRepaint(gradientEndColor_, color); }
void CLabelUI::SetShadowColorA(DWORD color) { StoreAndRepaint(shadowColorA_, color); }
void CLabelUI::SetShadowColorB(DWORD color) { StoreAndRepaint(shadowColorB_, color); }
void CLabelUI::SetStrokeColor(DWORD color) { StoreAndRepaint(strokeColor_, color); }

void CLabelUI::SetShadowOffset(int distance, int angle)
{
    if (angle < -180 || angle > 180) {
        return;
    }
    // Both offsets start from the position the label has at the time of the
    // call (all zeros while a layout is being built).
    int first = position_.top;
    if (angle >= 0) {
        first -= distance;
    } else if (angle > -180) {
        first += distance;
    }
    int second = position_.left;
    if (angle > -90 && angle <= 90) {
        second -= distance;
    } else if (angle != -90) {
        second += distance;
    }
    shadowOffsetX_ = static_cast<float>(first);
    shadowOffsetY_ = static_cast<float>(second);
    RequestRepaint();
}

RECT CLabelUI::TextRect() const
{
    // Nothing is clamped: padding wider or taller than the label yields an inverted rectangle.
    // With left 10, right 110 and a padding of 5 on both sides, the text gets 15 to 105.
    return RECT{position_.left + textPadding_.left, position_.top + textPadding_.top,
                position_.right - textPadding_.right, position_.bottom - textPadding_.bottom};
}

// The rectangle is passed by reference because, with DT_CALCRECT in the style, MeasureSize reads
// the text's extent back from it.
void CLabelUI::DrawTextContent(HDC dc, RECT& rect, DWORD color, UINT style)
{
    if (markup_) {
        int linkCount = 0;
        CUIRender::RenderMarkupText(dc, manager_, rect, text_.GetData(), color, nullptr, nullptr, &linkCount,
                                    fontIndex_, style, noScale_);
    } else {
        CUIRender::RenderPlainText(dc, manager_, rect, text_.GetData(), color, fontIndex_, style);
    }
}

SIZE CLabelUI::MeasureSize(SIZE available)
{
    // A label fixed in both directions skips measuring, and the automatic width bounds do not
    // apply to it either.
    if (fixedCx_ > 0 && fixedCy_ > 0) {
        return SIZE{fixedCx_, fixedCy_};
    }
    const bool singleLine = (textStyle_ & DT_SINGLELINE) != 0;
    // Wrapped text depends on the space offered, so a different offer invalidates the cache. A
    // single line is measured without regard to the offer.
    if (!singleLine && (available.cx != measuredFor_.cx || available.cy != measuredFor_.cy)) {
        sizeDirty_ = true;
    }
    if (sizeDirty_) {
        measuredFor_ = available;
        measured_ = SIZE{fixedCx_, fixedCy_};
        sizeDirty_ = false;
        // Only the extent matters here, so horizontal alignment is dropped. This also keeps the
        // cached size valid when the alignment changes.
        const UINT style = (textStyle_ & ~static_cast<UINT>(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
        // Without a window there is no device context and no font to measure
        // with: only the padding counts then.
        HDC dc = manager_ != nullptr ? manager_->DeviceContext() : nullptr;
        if (singleLine) {
            if (fixedCy_ == 0) {
                const UIFontRecord* font = manager_ != nullptr ? manager_->FontRecordById(fontIndex_) : nullptr;
                const int fontHeight = font != nullptr ? font->metrics.tmHeight : 0;
                // With padding 2 above and below and a font height of 16, the label becomes 2 + 16
                // + 2 + 8 = 28 high.
                measured_.cy = textPadding_.top + fontHeight + textPadding_.bottom + kSingleLineExtraHeight;
            }
            if (fixedCx_ == 0) {
                RECT rect = {0, 0, kUnboundedExtent, measured_.cy};
                if (dc != nullptr) {
                    DrawTextContent(dc, rect, 0, style);
                } else {
                    // Collapses the rectangle, as otherwise the unbounded width would be taken for
                    // the text's width.
                    rect.right = 0;
                }
                measured_.cx = textPadding_.left + textPadding_.right + (rect.right - rect.left);
            }
        } else {
            if (fixedCx_ == 0) {
                measured_.cx = available.cx;
            }
            // The text wraps within the offered width less the padding, and its height is left
            // open. Offered 200 with 10 on each side, it wraps at 180; if it comes out 48 high
            // with 4 above and below, the label is 56 high.
            RECT rect = {textPadding_.left, 0, available.cx - textPadding_.right, kUnboundedExtent};
            if (dc != nullptr) {
                DrawTextContent(dc, rect, 0, style);
            } else {
                rect.bottom = rect.top;
            }
            measured_.cy = textPadding_.top + textPadding_.bottom + (rect.bottom - rect.top);
        }
    }
    SIZE result = measured_;
    // The upper bound is applied last and so beats the lower one: a text 50 wide with bounds 100
    // and 80 ends at 80. An upper bound of 0 means none.
    result.cx = std::max<LONG>(result.cx, autoMinCx_);
    if (autoMaxCx_ > 0) {
        result.cx = std::min<LONG>(result.cx, autoMaxCx_);
    }
    return result;
}

void CLabelUI::ResolveDefaultTextColors()
{
    if (manager_ == nullptr) {
        return;
    }
    // Zero counts as "not set", while opaque black, 0xFF000000, is kept. Once filled in, the
    // colour no longer follows a change of the window's default.
    if (textColor_ == 0) {
        textColor_ = manager_->DefaultFontColor();
    }
    if (disabledTextColor_ == 0) {
        disabledTextColor_ = manager_->DisabledFontColor();
    }
}

void CLabelUI::PaintTextContent(HDC dc)
{
    // Has to come before both branches, since each draws with the colour fields.
    ResolveDefaultTextColors();
    RECT rect = TextRect();
    if (effectEnabled_) {
        StartGdiplusOnce();
        LabelTextEffectPainter(*this).Paint(dc, rect);
        return;
    }
    // Applies to the plain path only; the effect painter is called for an empty text too.
    if (text_.IsEmptyText()) {
        return;
    }
    DrawTextContent(dc, rect, IsUsable() ? textColor_ : disabledTextColor_, textStyle_);
}

}  // namespace SkinUI
