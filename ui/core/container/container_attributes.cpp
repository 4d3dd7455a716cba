/*
 * Translates a container's markup attributes from text into calls on the container. Names are
 * tried in turn, and one that matches nothing here goes on to CControlUI. Scroll bar attributes go
 * through ConfigureScrollBars, which takes the wanted state of both bars at once, so each branch
 * passes the other bar's present state back unchanged.
 */
#include <cwchar>

#include "ui/core/container/container_ui.h"
#include "ui/core/scroll/scroll_bar_ui.h"

namespace SkinUI {
namespace {

// The match is exact and case-sensitive: "True" or "1" counts as false.
bool IsTrue(const wchar_t* value) { return wcscmp(value, L"true") == 0; }

// "l,t,r,b": each number starts one character after the previous one ends; a
// value that ends early leaves the remaining numbers 0.
RECT ParseInset(const wchar_t* value)
{
    long numbers[4] = {0, 0, 0, 0};
    const wchar_t* cursor = value;
    for (int i = 0; i < 4 && *cursor != L'\0'; ++i) {
        wchar_t* end = nullptr;
        numbers[i] = wcstol(cursor, &end, 10);
        // The text ends here; stepping over the terminator would read past the string. "5" stops
        // on the first round and gives {5, 0, 0, 0}.
        if (*end == L'\0') {
            break;
        }
        cursor = end + 1;
    }
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace

void CContainerUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr) {
        return;
    }
    if (value == nullptr) {
        value = L"";
    }
    const auto is = [name](const wchar_t* candidate) { return wcscmp(name, candidate) == 0; };
    if (is(L"inset")) {
        SetInsetRect(ParseInset(value));
    } else if (is(L"mousechild")) {
        SetChildrenAcceptMouse(IsTrue(value));
    } else if (is(L"vscrollbar")) {
        // Through the virtual bar accessors: a container may keep its bars on
        // an inner part (the list's body).
        ConfigureScrollBars(IsTrue(value), GetHorzScrollBar() != nullptr);
    } else if (is(L"vscrollbarstyle")) {
        // The bar is made first if it is missing, so that the next line has one to style; a bar
        // already there is kept.
        ConfigureScrollBars(true, GetHorzScrollBar() != nullptr);
        GetVertScrollBar()->ApplyAttributeString(value);
    } else if (is(L"hscrollbar")) {
        ConfigureScrollBars(GetVertScrollBar() != nullptr, IsTrue(value));
    } else if (is(L"hscrollbarstyle")) {
        ConfigureScrollBars(GetVertScrollBar() != nullptr, true);
        GetHorzScrollBar()->ApplyAttributeString(value);
    } else if (is(L"childpadding")) {
        SetChildSpacing(static_cast<int>(wcstol(value, nullptr, 10)));
    } else if (is(L"childalign")) {
        static const wchar_t* const kNames[] = {L"left", L"center", L"right"};
        for (int i = 0; i < 3; ++i) {
            if (wcscmp(value, kNames[i]) == 0) {
                childHorzAlign_ = i;
            }
        }
    } else if (is(L"childvalign")) {
        static const wchar_t* const kNames[] = {L"top", L"vcenter", L"bottom"};
        for (int i = 0; i < 3; ++i) {
            if (wcscmp(value, kNames[i]) == 0) {
                // Stores 0, 4 or 8, where childalign stores 0, 1 or 2; an unknown word leaves the
                // old alignment.
                childVertAlign_ = i * 4;
            }
        }
    } else {
        CControlUI::ApplyAttribute(name, value);
    }
}

}  // namespace SkinUI
