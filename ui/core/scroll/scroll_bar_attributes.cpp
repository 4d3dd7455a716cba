/*
 * Turns attribute names and text values into scroll bar settings. ApplyAttribute searches a table
 * of image setters first, then a chain of colour, flag and number names, and passes unknown names
 * to CControlUI. The image setters all go through SetImage, which resets the draw record of one
 * part in one state and stores the new attribute string in it. Malformed values raise no error:
 * numbers and colours fall back to what could be read, or 0, and flags to false.
 */
#include <cwchar>

#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// Leading blanks, then one '#', may precede the hexadecimal digits.
DWORD ParsePartColor(const wchar_t* value)
{
    // Control characters such as tabs count as blanks here. The test for the terminator keeps the
    // loop inside an empty or all-blank string.
    while (*value != L'\0' && *value <= L' ') {
        ++value;
    }
    if (*value == L'#') {
        ++value;
    }
    // Parsing stops at the first character that is not a hexadecimal digit, and no digits give 0.
    // " #FF8000" becomes 0x00FF8000, so the top byte is set only when the text spells it out.
    return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

// Trailing text is ignored and text without a number gives 0: "12px" reads as 12, "abc" as 0.
int ParseDecimal(const wchar_t* value) { return static_cast<int>(wcstol(value, nullptr, 10)); }

// Only the exact lower-case word counts; "True" and "1" both read as false.
bool IsTrue(const wchar_t* value) { return wcscmp(value, L"true") == 0; }

}  // namespace

void CScrollBarUI::SetImage(UIImageDrawRecord& record, const wchar_t* image)
{
    // Setting the same string again costs nothing once the record has its image. While the image
    // is still null, the record is reset and a repaint requested even for an equal string.
    if (record.attributeString == image && record.image != nullptr) {
        return;
    }
    // The reset comes before the assignments so that it cannot undo them. The image itself is not
    // loaded here; the record only receives the string and the current scaling flag.
    record.Reset();
    record.noScale = noScale_;
    record.attributeString = image;
    RequestRepaint();
}

// Each of these setters only picks the record for one part and state. They share one signature so
// that ApplyAttribute can keep their addresses in a table.
void CScrollBarUI::SetFirstButtonNormalImage(const wchar_t* image) { SetImage(firstButtonImages_.normal, image); }
void CScrollBarUI::SetFirstButtonHotImage(const wchar_t* image) { SetImage(firstButtonImages_.hot, image); }
void CScrollBarUI::SetFirstButtonPushedImage(const wchar_t* image) { SetImage(firstButtonImages_.pushed, image); }
void CScrollBarUI::SetFirstButtonDisabledImage(const wchar_t* image) { SetImage(firstButtonImages_.disabled, image); }
void CScrollBarUI::SetSecondButtonNormalImage(const wchar_t* image) { SetImage(secondButtonImages_.normal, image); }
void CScrollBarUI::SetSecondButtonHotImage(const wchar_t* image) { SetImage(secondButtonImages_.hot, image); }
void CScrollBarUI::SetSecondButtonPushedImage(const wchar_t* image) { SetImage(secondButtonImages_.pushed, image); }
void CScrollBarUI::SetSecondButtonDisabledImage(const wchar_t* image)
{
    SetImage(secondButtonImages_.disabled, image);
}
void CScrollBarUI::SetThumbNormalImage(const wchar_t* image) { SetImage(thumbImages_.normal, image); }
void CScrollBarUI::SetThumbHotImage(const wchar_t* image) { SetImage(thumbImages_.hot, image); }
void CScrollBarUI::SetThumbPushedImage(const wchar_t* image) { SetImage(thumbImages_.pushed, image); }
void CScrollBarUI::SetThumbDisabledImage(const wchar_t* image) { SetImage(thumbImages_.disabled, image); }
void CScrollBarUI::SetGripNormalImage(const wchar_t* image) { SetImage(gripImages_.normal, image); }
void CScrollBarUI::SetGripHotImage(const wchar_t* image) { SetImage(gripImages_.hot, image); }
void CScrollBarUI::SetGripPushedImage(const wchar_t* image) { SetImage(gripImages_.pushed, image); }
void CScrollBarUI::SetGripDisabledImage(const wchar_t* image) { SetImage(gripImages_.disabled, image); }
void CScrollBarUI::SetTrackNormalImage(const wchar_t* image) { SetImage(trackImages_.normal, image); }
void CScrollBarUI::SetTrackHotImage(const wchar_t* image) { SetImage(trackImages_.hot, image); }
void CScrollBarUI::SetTrackPushedImage(const wchar_t* image) { SetImage(trackImages_.pushed, image); }
void CScrollBarUI::SetTrackDisabledImage(const wchar_t* image) { SetImage(trackImages_.disabled, image); }

void CScrollBarUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr) {
        return;
    }
    // The parsers below read through the pointer, so null is turned into an empty string. It then
    // acts as 0 for numbers and colours, false for flags and an empty image string.
    if (value == nullptr) {
        value = L"";
    }
    using ImageSetter = void (CScrollBarUI::*)(const wchar_t*);
    // Pairs an attribute name with a pointer to the member that handles it, so one loop serves all
    // the image names. A new image attribute needs a row in the table and a setter of this
    // signature.
    struct ImageAttribute {
        const wchar_t* name;
        ImageSetter setter;
    };
    // The attribute names differ from the member names: button1 and button2 are the first and
    // second button, "rail" is the grip and "bk" is the track.
    static const ImageAttribute kImages[] = {
        {L"button1normalimage", &CScrollBarUI::SetFirstButtonNormalImage},
        {L"button1hotimage", &CScrollBarUI::SetFirstButtonHotImage},
        {L"button1pushedimage", &CScrollBarUI::SetFirstButtonPushedImage},
        {L"button1disabledimage", &CScrollBarUI::SetFirstButtonDisabledImage},
        {L"button2normalimage", &CScrollBarUI::SetSecondButtonNormalImage},
        {L"button2hotimage", &CScrollBarUI::SetSecondButtonHotImage},
        {L"button2pushedimage", &CScrollBarUI::SetSecondButtonPushedImage},
        {L"button2disabledimage", &CScrollBarUI::SetSecondButtonDisabledImage},
        {L"thumbnormalimage", &CScrollBarUI::SetThumbNormalImage},
        {L"thumbhotimage", &CScrollBarUI::SetThumbHotImage},
        {L"thumbpushedimage", &CScrollBarUI::SetThumbPushedImage},
        {L"thumbdisabledimage", &CScrollBarUI::SetThumbDisabledImage},
        {L"railnormalimage", &CScrollBarUI::SetGripNormalImage},
        {L"railhotimage", &CScrollBarUI::SetGripHotImage},
        {L"railpushedimage", &CScrollBarUI::SetGripPushedImage},
        {L"raildisabledimage", &CScrollBarUI::SetGripDisabledImage},
        {L"bknormalimage", &CScrollBarUI::SetTrackNormalImage},
        {L"bkhotimage", &CScrollBarUI::SetTrackHotImage},
        {L"bkpushedimage", &CScrollBarUI::SetTrackPushedImage},
        {L"bkdisabledimage", &CScrollBarUI::SetTrackDisabledImage},
    };
    // Names are compared exactly, including case. A match returns at once, so an image name
    // reaches neither the chain below nor the base class.
    for (const ImageAttribute& image : kImages) {
        if (wcscmp(name, image.name) == 0) {
            (this->*image.setter)(value);
            return;
        }
    }
    // Captures the name pointer by value; it is not null at this point, which wcscmp requires.
    const auto is = [name](const wchar_t* candidate) { return wcscmp(name, candidate) == 0; };
    if (is(L"button1color")) {
        SetFirstButtonColor(ParsePartColor(value));
    } else if (is(L"button2color")) {
        SetSecondButtonColor(ParsePartColor(value));
    } else if (is(L"thumbcolor")) {
        SetThumbFillColor(ParsePartColor(value));
    } else if (is(L"hor")) {
        SetHorizontal(IsTrue(value));
    } else if (is(L"linesize")) {
        SetLineSize(ParseDecimal(value));
    } else if (is(L"range")) {
        SetValueRange(ParseDecimal(value));
    } else if (is(L"value")) {
        SetScrollValue(ParseDecimal(value), true);
    } else if (is(L"scrollunit")) {
        SetSnapUnit(ParseDecimal(value));
    } else if (is(L"showbutton1")) {
        SetShowFirstButton(IsTrue(value));
    } else if (is(L"showbutton2")) {
        SetShowSecondButton(IsTrue(value));
    } else {
        // Only names that nothing above matched get here, so a name handled by the scroll bar
        // hides any attribute of the same name in CControlUI.
        CControlUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
