#pragma once

#include <windows.h>

#include "ui/controls/label/label_ui.h"
#include "ui/core/render/ui_image_record.h"

namespace SkinUI {

class CEditWnd;

// The single-line text entry. It paints itself as a label with state images;
// only while it has the focus does a native edit window (CEditWnd) lie over
// its text rectangle and do the editing. Every change of the native text is
// copied back at once and announced with "textchanged"; Enter is announced
// with "return".
class CEditUI : public CLabelUI {
public:
    // State bits (as the button's).
    static constexpr UINT kStateFocused = 0x01;
    static constexpr UINT kStateDisabled = 0x04;
    static constexpr UINT kStateHot = 0x08;

    CEditUI();
    ~CEditUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    HWND GetHostedWindow() const override;
    void SetDisplayText(const wchar_t* text) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void SetShown(bool show = true) override;
    void SetShownKeepFocus(bool show = true) override;
    void SetInheritedShown(bool shown) override;
    void SetUsable(bool enable = true) override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintTextContent(HDC dc) override;
    void PaintOutline(HDC dc) override;

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return password_; }
    void SetNumberOnly(bool numberOnly);
    bool IsNumberOnly() const { return (extraNativeStyle_ & ES_NUMBER) != 0; }
    void SetAutoSelectAll(bool selectAll) { autoSelectAll_ = selectAll; }
    bool IsAutoSelectAll() const { return autoSelectAll_; }
    void SetMaxChar(int maxChar);
    int GetMaxChar() const { return maxChar_; }
    wchar_t GetPasswordChar() const { return passwordChar_; }
    void SetCaretColor(DWORD color) { caretColor_ = color; }
    DWORD GetCaretColor() const { return caretColor_; }
    void SetTipColor(DWORD color) { tipColor_ = color; }
    DWORD GetTipColor() const { return tipColor_; }
    void SetNativeBackColor(DWORD color) { nativeBackColor_ = color; }
    DWORD GetNativeBackColor() const { return nativeBackColor_; }
    void SetHoverBorderColor(DWORD color) { hoverBorderColor_ = color; }
    DWORD GetHoverBorderColor() const { return hoverBorderColor_; }
    // The text shown while the edit is empty ("tiptext"); not the tooltip.
    void SetEmptyTipText(const wchar_t* text) { emptyTipText_ = text != nullptr ? text : L""; }
    const CUIString& GetEmptyTipText() const { return emptyTipText_; }
    DWORD GetExtraNativeStyle() const { return extraNativeStyle_; }
    UINT GetEditState() const { return state_; }

    void SetIdleImage(const wchar_t* image);
    void SetHoverImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);
    void SetStripImage(const wchar_t* image);

private:
    friend class CEditWnd;

    // Opens the native edit over the text rectangle.
    void OpenNativeEdit();
    // The native edit follows a move or resize of the control.
    void PlaceNativeEdit();
    // A hidden edit gives the window's focus back, which closes its native edit.
    void CloseNativeEditWhenHidden();
    bool PaintStateFrame(HDC dc, UIImageDrawRecord& image, int frame);

    CEditWnd* nativeEdit_ = nullptr;  // owns itself
    int maxChar_ = 255;
    bool readOnly_ = false;
    bool password_ = false;
    bool autoSelectAll_ = false;
    wchar_t passwordChar_ = L'*';
    UINT state_ = 0;
    DWORD nativeBackColor_ = 0xFF34343A;
    DWORD hoverBorderColor_ = 0;
    DWORD extraNativeStyle_ = 0;
    UIImageDrawRecord normalImage_;
    UIImageDrawRecord hotImage_;
    UIImageDrawRecord focusedImage_;
    UIImageDrawRecord disabledImage_;
    UIImageDrawRecord stripImage_;
    DWORD caretColor_ = 0xFFFFFFFF;
    CUIString emptyTipText_;
    DWORD tipColor_ = 0xFF000000;
};

}  // namespace SkinUI
