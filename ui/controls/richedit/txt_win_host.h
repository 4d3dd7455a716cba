#pragma once

#include <windows.h>
#include <richedit.h>
#include <textserv.h>

#include "utility/system/scoped_com.h"

namespace SkinUI {

class CRichEditUI;
class CUIManager;

// The text host that the platform's windowless rich-edit text services need:
// it hands them the window's device context, the client rectangle, default
// formats and property bits, and carries out their requests (caret, timers,
// capture, focus, scroll bars, invalidation, notifications) through the
// owning rich edit and its window manager. It creates the text services and
// keeps their ITextServices interface. Reference-counted: the owning control
// holds one reference and the host deletes itself at the last release.
class CTxtWinHost : public ITextHost {
public:
    // A host with initialised text services, or null when they cannot be
    // made (no library, no factory function, no ITextServices, text refused).
    static CTxtWinHost* Create(CRichEditUI* control, const CREATESTRUCTW* creation);

    ITextServices* TextServices() const { return textServices_.get(); }

    void SetClientRect(const RECT& rect);
    const RECT& ClientRect() const { return clientRect_; }
    void GetControlRect(RECT* rect) const { *rect = clientRect_; }
    SIZEL Extent() const { return extent_; }
    void SetColor(DWORD argb);
    void SetFont(HFONT font);
    void SetTransparent(bool transparent);
    void SetRichText(bool rich);
    void ActivateInPlace(const RECT* rect);
    bool DoSetCursor(const RECT* rect, POINT point);
    void NeedFreshCaret() { caretNeedsRefresh_ = true; }
    bool IsCaptured() const { return captured_; }
    bool IsInPlaceActive() const { return inPlaceActive_; }
    int CaretWidth() const { return caretWidth_; }
    int CaretHeight() const { return caretHeight_; }
    const CHARFORMAT2W& DefaultCharFormat() const { return charFormat_; }
    const PARAFORMAT2& DefaultParaFormat() const { return paraFormat_; }
    DWORD EditStyle() const { return editStyle_; }

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- ITextHost ----
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC dc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT which, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minimum, INT maximum, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT position, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rect, WINBOOL mode) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT timerId, UINT timeout) override;
    void TxKillTimer(UINT timerId) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                          UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT point) override;
    WINBOOL TxClientToScreen(LPPOINT point) override;
    HRESULT TxActivate(LONG* oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rect) override;
    HRESULT TxGetViewInset(LPRECT rect) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* scrollBars) override;
    HRESULT TxGetPasswordChar(TCHAR* character) override;
    HRESULT TxGetAcceleratorPos(LONG* position) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

    virtual ~CTxtWinHost();

private:
    CTxtWinHost() = default;
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    bool Initialize(CRichEditUI* control, const CREATESTRUCTW* creation);
    CUIManager* Manager() const;
    HWND Window() const;
    // Fills the face, size, effects, character set and family from a font.
    void TakeFontIntoCharFormat(HFONT font);
    int DevicePixelsPerInch(int axis) const;

    CRichEditUI* control_ = nullptr;
    ULONG references_ = 0;
    utility::ScopedComPtr<ITextServices> textServices_;
    DWORD editStyle_ = 0;

    bool autoWordSelect_ = false;
    bool wordWrap_ = false;
    bool allowBeep_ = false;
    bool richText_ = false;
    bool saveSelection_ = false;
    bool inPlaceActive_ = false;
    bool transparent_ = false;
    bool timerRunning_ = false;
    bool captured_ = false;
    bool caretShown_ = false;
    bool caretNeedsRefresh_ = false;

    int caretWidth_ = 0;
    int caretHeight_ = 0;
    int drawnCaretWidth_ = 0;
    int drawnCaretHeight_ = 0;
    LONG selectionBarWidth_ = 0;
    LONG maxLength_ = 32767;
    RECT clientRect_ = {0, 0, 0, 0};
    SIZEL extent_ = {0, 0};
    CHARFORMAT2W charFormat_ = {};
    PARAFORMAT2 paraFormat_ = {};
    LONG acceleratorPos_ = -1;
    wchar_t passwordChar_ = 0;
};

}  // namespace SkinUI
