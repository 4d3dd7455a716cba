#pragma once

#include <windows.h>

#include "ui/controls/label/label_ui.h"

namespace SkinUI {

class CDateTimeWnd;

// What the next text refresh of a date picker does.
enum DateTextUpdate : int {
    kDateTextNone = 0,
    kDateTextFromValue = 1,
    kDateTextClear = 2,
    kDateTextCancelled = 3,
};

// A label showing a date as "YYYY-MM-DD" that, while it has the focus, puts
// the system date picker over itself to let the user choose another date.
// The native picker lives only while the control is focused.
class CDateTimeUI : public CLabelUI {
public:
    CDateTimeUI();
    ~CDateTimeUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    HWND GetHostedWindow() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void HandleEvent(UIEventRecord& event) override;

    const SYSTEMTIME& GetTime() const { return value_; }
    void SetTime(const SYSTEMTIME& value) { value_ = value; }
    DateTextUpdate GetTextUpdate() const { return textUpdate_; }
    void SetTextUpdate(DateTextUpdate update) { textUpdate_ = update; }
    // Writes or clears the text by the text update (see DateTextUpdate).
    void UpdateText();

private:
    friend class CDateTimeWnd;

    void OpenPicker();
    void PlacePicker();

    SYSTEMTIME value_ = {};
    DateTextUpdate textUpdate_ = kDateTextNone;
    CDateTimeWnd* picker_ = nullptr;  // owns itself
};

}  // namespace SkinUI
