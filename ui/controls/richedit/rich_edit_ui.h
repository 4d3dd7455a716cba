#pragma once

#include <windows.h>
#include <richedit.h>

#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_notify.h"
#include "ui/core/manager/ui_tab_key_owner.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {

class CTxtWinHost;

// The multi-line text box. It has no native window: the platform's
// windowless rich-edit text services edit, lay out and draw the text, fed
// with the host window's messages through this control's message filter;
// their scroll bars are shown as the container's scroll bars and their
// notifications become "textchanged" (and WM_NOTIFY to the host window).
// Without text services the control still lays out and paints its
// background, but holds no text.
class CRichEditUI : public CContainerUI, public IMessageFilterUI, public IUITabKeyOwner {
public:
    static constexpr int kCaretTimerId = 20;

    CRichEditUI();
    ~CRichEditUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    CUIString GetDisplayText() const override;
    void SetDisplayText(const wchar_t* text) override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void InitializeHook() override;
    void HandleEvent(UIEventRecord& event) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE MeasureSize(SIZE available) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    void SetScrollOffset(SIZE offset) override;
    void ScrollLineUp() override;
    void ScrollLineDown() override;
    void ScrollPageUp() override;
    void ScrollPageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void ScrollLineLeft() override;
    void ScrollLineRight() override;
    void ScrollPageLeft() override;
    void ScrollPageRight() override;
    void ScrollToLeftEnd() override;
    void ScrollToRightEnd() override;

    // Hands a message to the text services. 1 (S_FALSE) without them; Enter
    // that the control does not keep becomes "return" instead.
    virtual HRESULT SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual bool RepaintsOnViewChange();
    // Every text-services notification but EN_REQUESTRESIZE.
    virtual void HandleTextNotify(DWORD code, void* data);

    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // The manager leaves Tab to a focused rich edit that keeps it.
    bool KeepsTabKey() const override { return keepsTab_; }
    void SetKeepsTabKey(bool keep) { keepsTab_ = keep; }
    bool KeepsReturnKey() const { return keepsReturn_; }
    void SetKeepsReturnKey(bool keep) { keepsReturn_ = keep; }
    bool KeepsCtrlReturnKey() const { return keepsCtrlReturn_; }
    void SetKeepsCtrlReturnKey(bool keep) { keepsCtrlReturn_ = keep; }
    bool IsTransparentBack() const { return transparent_; }
    void SetTransparentBack(bool transparent);
    bool IsRichText() const { return rich_; }
    void SetRichText(bool rich);
    bool IsReadOnly() const { return readOnly_; }
    int FontIndex() const { return fontIndex_; }
    void SetFontIndex(int index);
    DWORD TextColorValue() const { return textColor_; }
    void SetTextColorValue(DWORD color);
    RECT TextMargins() const { return textPadding_; }
    void SetTextMargins(int left, int top, int right, int bottom);
    int TextLimit() const { return textLimit_; }
    DWORD TextServicesStyle() const { return style_; }
    bool HasTextServices() const { return static_cast<bool>(host_); }
    CTxtWinHost* TextHost() const { return host_.get(); }

    LRESULT SelectRange(LONG start, LONG end);
    LRESULT ReplaceSelection(const wchar_t* text, bool canUndo);
    int TextLength() const;

private:
    // Sends through the text services and answers the message's result (0
    // without them).
    LRESULT SendMessageResult(UINT message, WPARAM wParam, LPARAM lParam) const;
    void BlinkCaret();
    bool FilterMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& take);
    void PlaceImeWindow();
    void PaintSelfDrawnCaret(HDC dc);
    // Sends one scroll message with lParam 0.
    void SendScroll(UINT message, WORD code);

    utility::ScopedComPtr<CTxtWinHost> host_;
    bool keepsTab_ = true;
    bool keepsReturn_ = true;
    bool keepsCtrlReturn_ = true;
    bool transparent_ = true;
    bool rich_ = true;
    bool readOnly_ = false;
    DWORD textColor_ = 0;
    int fontIndex_ = -1;
    int textLimit_ = 32767;
    DWORD style_ = ES_MULTILINE;
    bool caretPhase_ = true;
    bool initialized_ = false;
    bool placedOnce_ = false;
    RECT textPadding_ = {0, 0, 0, 0};
};

}  // namespace SkinUI
