#pragma once

#include <windows.h>

namespace SkinUI {

// Where a combo box's drop-down opens, worked out from plain numbers so the
// arithmetic can be checked without windows.
struct ComboPopupInput {
    RECT owner = {0, 0, 0, 0};      // the combo's position, host client coordinates
    POINT clientToScreen = {0, 0};  // the host client origin on the screen
    SIZE dropBox = {0, 150};        // width 0: the combo's width; height: the most
    int pad = 4;                    // room per item and at both ends
    int itemsHeight = 0;            // shown items with their pads, in order
    int selectedBottom = 0;         // the running height up to the selected item, 0 without one
    int shiftForSelection = -8;     // extra shift when the list is pushed down from the top
    RECT topWindow = {0, 0, 0, 0};  // the top-level window, screen coordinates
    RECT workArea = {0, 0, 0, 0};   // the primary monitor's work area
};

struct ComboPopupPlan {
    RECT rect = {0, 0, 0, 0};  // screen coordinates
    int shift = 0;
    int pendingScrollY = 0;    // the body's first scroll value, 0 for none
};

// Opens over the combo with the selected item in its place, kept 30 pixels
// inside the top-level window, and above the combo when it would pass the
// bottom of the work area.
ComboPopupPlan PlanComboPopup(const ComboPopupInput& in);

}  // namespace SkinUI
