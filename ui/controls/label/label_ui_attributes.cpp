/*
 * Translates textual attributes into label state. Alignment and ellipsis edit the DrawText flags
 * directly, while the other label attributes convert their value and go through the public
 * setters, which adds scaling, range checks, size invalidation or repainting as each setter
 * provides. The first matching name ends the chain, and a name the label does not know goes on to
 * CControlUI.
 */
#include <cwchar>

#include "ui/controls/common/attribute_values.h"
#include "ui/controls/label/label_ui.h"

namespace SkinUI {
namespace {

// A substring test, so one value may carry several keywords; it is case-sensitive and needs two
// non-null strings.
bool Contains(const wchar_t* value, const wchar_t* keyword) { return wcsstr(value, keyword) != nullptr; }

}  // namespace

void CLabelUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    // Comes before any branch because the keyword searches must not receive a null pointer.
    value = OrEmpty(value);
    const NameMatcher is{name};
    // Each mask covers both flags of one direction. Left and top have no bit of their own (DT_LEFT
    // and DT_TOP are 0), so clearing the mask selects them.
    constexpr UINT kHorizontal = DT_CENTER | DT_RIGHT;
    constexpr UINT kVertical = DT_VCENTER | DT_BOTTOM;

    // Without a known keyword the alignment stays as it was. "left right" first clears both bits
    // and then sets DT_RIGHT.
    if (is(L"align")) {
        // Every keyword found counts, in this order, so the last one wins.
        if (Contains(value, L"left")) {
            textStyle_ &= ~kHorizontal;
        }
        if (Contains(value, L"center")) {
            textStyle_ = (textStyle_ & ~kHorizontal) | DT_CENTER;
        }
        if (Contains(value, L"right")) {
            textStyle_ = (textStyle_ & ~kHorizontal) | DT_RIGHT;
        }
    } else if (is(L"valign")) {
        if (Contains(value, L"top")) {
            textStyle_ &= ~kVertical;
        }
        // The keyword is "vcenter"; a bare "center" does not match and leaves the vertical
        // alignment alone.
        if (Contains(value, L"vcenter")) {
            textStyle_ = (textStyle_ & ~kVertical) | DT_VCENTER;
        }
        if (Contains(value, L"bottom")) {
            textStyle_ = (textStyle_ & ~kVertical) | DT_BOTTOM;
        }
    } else if (is(L"endellipsis")) {
        if (IsTrue(value)) {
            textStyle_ |= DT_END_ELLIPSIS;
        } else {
            textStyle_ &= ~static_cast<UINT>(DT_END_ELLIPSIS);
        }
    } else if (is(L"font")) {
        // The number is the unscaled index; the setter adds the scaling offset.
        SetFontIndex(ToInt(value));
    } else if (is(L"textcolor")) {
        SetEnabledTextColor(ToColor(value));
    } else if (is(L"disabledtextcolor")) {
        SetDisabledTextColor(ToColor(value));
    } else if (is(L"textpadding")) {
        int n[4];
        ToIntList(value, n, 4);
        // The order is left, top, right, bottom, in unscaled units.
        SetTextMargins(n[0], n[1], n[2], n[3]);
    } else if (is(L"multiline")) {
        SetMultiLine(IsTrue(value));
    } else if (is(L"showhtml")) {
        SetMarkupEnabled(IsTrue(value));
    } else if (is(L"enabledeffect")) {
        SetEffectEnabled(IsTrue(value));
    } else if (is(L"enabledluminous")) {
        SetGlowEnabled(IsTrue(value));
    } else if (is(L"luminousfuzzy")) {
        // A value below the setter's minimum, such as 0, leaves the earlier blur in place.
        SetGlowBlur(static_cast<float>(ToReal(value)));
    } else if (is(L"gradientangle")) {
        SetGradientAngle(ToInt(value));
    } else if (is(L"minwidthex")) {
        SetAutoMinCx(ToInt(value));
    } else if (is(L"maxwidthex")) {
        // Zero or less removes the upper bound, as MeasureSize only applies a positive one.
        SetAutoMaxCx(ToInt(value));
    } else if (is(L"enabledstroke")) {
        SetStrokeEnabled(IsTrue(value));
    } else if (is(L"enabledshadow")) {
        SetShadowEnabled(IsTrue(value));
    } else if (is(L"gradientlength")) {
        SetGradientLength(ToInt(value));
    } else if (is(L"shadowoffset")) {
        int n[2];
        ToIntList(value, n, 2);
        // Distance comes first, then the angle; an angle outside -180 to 180 drops the whole pair.
        SetShadowOffset(n[0], n[1]);
    } else if (is(L"textcolor1")) {
        SetGradientEndColor(ToColor(value));
    } else if (is(L"textshadowcolora")) {
        SetShadowColorA(ToColor(value));
    } else if (is(L"textshadowcolorb")) {
        SetShadowColorB(ToColor(value));
    } else if (is(L"strokecolor")) {
        SetStrokeColor(ToColor(value));
    } else {
        CControlUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
