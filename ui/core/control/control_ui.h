#pragma once

#include <windows.h>

#include "ui/core/control/delegate_list.h"
#include "ui/core/manager/ui_event.h"
#include "ui/core/render/ui_image_record.h"
#include "ui/core/types/ui_string.h"
#include "ui/core/types/ui_string_map.h"

namespace SkinUI {

class CUIManager;
class CControlUI;

// A tree-search visitor: answers the control it was looking for, or null.
using UIControlVisitor = CControlUI* (*)(CControlUI* control, void* data);

// Behaviour flags answered by CControlUI::GetBehaviorFlags.
enum UIBehaviorFlags : UINT {
    kUIBehaviorTabStop = 0x1,
    kUIBehaviorWantsSetCursor = 0x2,
};

// Where a floating control sits, as fractions of its parent's width and
// height ("float").
struct UIFloatAnchors {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The base of every element of a skinned window. A control is configured by
// attribute name/value strings, laid out by its parent through SetBounds,
// painted in six layers and reports through its manager's notifications. It
// owns its texts, image records and cover; it knows its manager and parent
// without owning them, and is destroyed only through Dispose.
class CControlUI {
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    CDelegateList OnInit;
    CDelegateList OnDestroy;
    CDelegateList OnSize;
    CDelegateList OnEvent;
    CDelegateList OnNotify;
    CDelegateList OnPaint;
    CDelegateList OnPostPaint;

    // ---- Virtual interface, in slot order ----
    virtual void Dispose();
    virtual ~CControlUI();
    virtual CUIString GetControlName() const;
    virtual void SetControlName(const wchar_t* name);
    virtual const wchar_t* GetTypeName() const;
    virtual void* LookupInterface(const wchar_t* name);
    virtual UINT GetBehaviorFlags() const;
    virtual HWND GetHostedWindow() const;
    virtual bool PerformAction();
    virtual CUIManager* GetOwnerManager() const;
    virtual void AttachManager(CUIManager* manager, CControlUI* parent, bool initialize = true);
    virtual CControlUI* GetParentControl() const;
    virtual CControlUI* GetCoverControl() const;
    virtual void SetCoverControl(CControlUI* cover);
    virtual CUIString GetDisplayText() const;
    virtual void SetDisplayText(const wchar_t* text);
    virtual const RECT& GetBounds() const;
    virtual RECT GetBoundsInParent() const;
    virtual RECT GetContentRect() const;
    virtual void SetBounds(RECT bounds, bool invalidate = true);
    virtual void OffsetBounds(int dx, int dy, bool invalidate = true);
    virtual int GetBoundsWidth() const;
    virtual int GetBoundsHeight() const;
    virtual int GetBoundsLeft() const;
    virtual int GetBoundsTop() const;
    virtual RECT GetPaddingRect() const;
    virtual void SetPaddingRect(RECT padding);
    virtual SIZE GetFixedOffset() const;
    virtual void SetFixedOffset(int x, int y);
    virtual UIFloatAnchors GetFloatAnchors() const;
    virtual void SetFloatAnchors(double left, double top, double right, double bottom);
    virtual int GetFixedCx() const;
    virtual void SetFixedCx(int cx);
    virtual int GetFixedCy() const;
    virtual void SetFixedCy(int cy);
    virtual int GetMinCx() const;
    virtual void SetMinCx(int cx);
    virtual int GetMaxCx() const;
    virtual void SetMaxCx(int cx);
    virtual int GetMinCy() const;
    virtual void SetMinCy(int cy);
    virtual int GetMaxCy() const;
    virtual void SetMaxCy(int cy);
    virtual CUIString GetTipText() const;
    virtual void SetTipText(const wchar_t* text);
    virtual void SetTipWidth(int width);
    virtual int GetTipWidth() const;
    virtual wchar_t GetAccessKey() const;
    virtual void SetAccessKey(wchar_t key);
    virtual bool IsMenuEnabled() const;
    virtual void SetMenuEnabled(bool enabled);
    virtual const CUIString& GetUserText() const;
    virtual void SetUserText(const wchar_t* text);
    virtual UINT_PTR GetUserTag() const;
    virtual void SetUserTag(UINT_PTR tag);
    virtual bool IsShown() const;
    virtual void SetShown(bool show = true);
    virtual void SetShownKeepFocus(bool show = true);
    virtual void SetInheritedShown(bool shown);
    virtual bool IsUsable() const;
    virtual void SetUsable(bool enable = true);
    virtual bool AcceptsMouse() const;
    virtual void SetAcceptsMouse(bool enable = true);
    virtual bool AcceptsKeyboard() const;
    virtual void SetAcceptsKeyboard(bool enable = true);
    virtual bool HasFocus() const;
    virtual void TakeFocus();
    virtual bool IsFloating() const;
    virtual void SetFloating(bool floating = true);
    virtual CControlUI* LocateControl(UIControlVisitor visitor, void* data, UINT flags);
    virtual void Initialize();
    virtual void InitializeHook();
    virtual void DispatchEvent(UIEventRecord& event);
    virtual void HandleEvent(UIEventRecord& event);
    virtual CUIString ReadAttribute(const wchar_t* name);
    virtual void ApplyAttribute(const wchar_t* name, const wchar_t* value);
    virtual CUIString ReadAttributeString();
    virtual void ApplyAttributeString(const wchar_t* attributes);
    virtual SIZE MeasureSize(SIZE available);
    virtual bool PaintWithin(HDC dc, const RECT& dirty, CControlUI* stopControl);
    virtual bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl);
    virtual void PaintFillColor(HDC dc);
    virtual void PaintBackImage(HDC dc);
    virtual void PaintStateImage(HDC dc);
    virtual void PaintStateFill(HDC dc);
    virtual void PaintTextContent(HDC dc);
    virtual void PaintOutline(HDC dc);
    virtual void PostPaintPass(HDC dc);

    // ---- Non-virtual operations ----
    void SetBackColor(DWORD color);
    void SetBackColor2(DWORD color);
    void SetBackColor3(DWORD color);
    void SetBorderColor(DWORD color);
    void SetFocusBorderColor(DWORD color);
    void SetColorHsl(bool adjust);
    void SetBorderSize(int size);
    void SetBorderSizes(int left, int top, int right, int bottom);
    void SetBorderRound(int cx, int cy);
    void SetBorderStyle(int style);
    void SetBackColorFromTheme(int index);
    void SetBackImage(const wchar_t* imageAttribute);
    void SetVirtualWindowName(const wchar_t* name);
    CUIString GetVirtualWindowName() const;
    void SetExtraAttribute(const wchar_t* name, const wchar_t* value);
    void ClearExtraAttributes();
    bool NeedsRelayout() const;
    void MarkForRelayout();
    void MarkParentForRelayout();
    void RequestRepaint();
    DWORD ApplyHslShift(DWORD color) const;
    bool PaintImageRecord(HDC dc, UIImageDrawRecord& record);
    void PaintOutlineWithColor(HDC dc, DWORD color);
    bool IsNoScale() const { return noScale_; }

protected:
    // The common start of a tree walk: the shown, enabled and hit tests and
    // the pre-test. False when the walk ends at this control.
    bool PassesLocateFilters(UIControlVisitor visitor, void* data, UINT flags);
    // The visitor's answer for this control itself; null in a hit test while
    // the control takes no mouse input.
    CControlUI* OfferSelfToVisitor(UIControlVisitor visitor, void* data, UINT flags);

    // The border shapes in one colour, by the border sizes and round corners.
    void StrokeOutline(HDC dc, DWORD color);

    // Scales a size, offset or padding value while display scaling applies
    // to this control.
    int ScaleForDisplay(int value) const;

    CUIManager* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
    CControlUI* cover_ = nullptr;  // owned
    CUIString virtualWindowName_;
    CUIString name_;
    bool needsRelayout_ = true;
    bool menuEnabled_ = false;
    RECT position_ = {0, 0, 0, 0};
    RECT padding_ = {0, 0, 0, 0};
    SIZE fixedOffset_ = {0, 0};
    int fixedCx_ = 0;
    int fixedCy_ = 0;
    int minCx_ = 0;
    int minCy_ = 0;
    int maxCx_ = 9999;
    int maxCy_ = 9999;
    bool visible_ = true;
    bool inheritedVisible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool keyboardEnabled_ = false;
    bool focused_ = false;
    bool floating_ = false;
    UIFloatAnchors floatAnchors_;
    bool inSizeEvent_ = false;
    CUIString text_;
    CUIString tipText_;
    wchar_t accessKey_ = 0;
    CUIString userText_;
    UINT_PTR userTag_ = 0;
    DWORD backColor_ = 0;
    DWORD backColor2_ = 0;
    DWORD backColor3_ = 0;
    UIImageDrawRecord backImage_;
    UIImageDrawRecord foreImage;
    DWORD borderColor_ = 0;
    DWORD focusBorderColor_ = 0;
    bool colorHsl_ = false;
    int borderStyle_ = 0;
    int tipWidth_ = 300;
    SIZE borderRound_ = {0, 0};
    RECT paintRect_ = {0, 0, 0, 0};
    RECT borderSizes_ = {0, 0, 0, 0};
    CUIStringMap extraAttributes_{83};
    bool noScale_ = false;
};

}  // namespace SkinUI
