#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <vector>

#include "ui/core/manager/ui_event.h"
#include "ui/core/manager/ui_notify.h"
#include "ui/core/manager/ui_resource_set.h"
#include "ui/core/render/ui_image_record.h"
#include "ui/core/types/ui_pointer_array.h"
#include "ui/core/types/ui_rect.h"
#include "ui/core/types/ui_string.h"
#include "ui/core/types/ui_string_map.h"
#include "ui/core/types/ui_string_or_id.h"

namespace SkinUI {

class CControlUI;

// Makes a control for a layout element tag, or answers null for tags it does
// not know. The process keeps one list of them (CUIManager::ControlCreators).
using UIControlCreator = CControlUI* (*)(const wchar_t* tag);

// One control timer on a Win32 window timer. A killed record stays listed and
// can be re-armed.
struct UITimerRecord {
    CControlUI* control = nullptr;
    int timerId = 0;      // the control's own id
    HWND window = nullptr;
    UINT win32Id = 0;
    bool killed = false;
};

// The paint and message manager of one skinned window: the control tree,
// focus, hover and capture, tooltips, timers, notifications, fonts, images,
// default attributes and window attributes. Its static members are the
// process-wide settings every window shares: the module, the resource folder,
// the skin archive's files, the language table and display scaling.
// UI thread only; nothing here is locked.
class CUIManager {
public:
    // Flags of CControlUI::LocateControl searches.
    enum LocateFlags : UINT {
        kLocateShownOnly = 0x1,
        kLocateEnabledOnly = 0x2,
        kLocateHitTest = 0x4,
        kLocatePreTest = 0x8,
        kLocateLastChildFirst = 0x10,
        kLocateSelfFirst = 0x80000000,
    };
    static constexpr UINT kAsyncNotifyMessage = WM_APP + 1;
    static constexpr UINT_PTR kLayeredRepaintTimerId = 0x2000;
    static constexpr int kMapBuckets = 83;

    CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;
    ~CUIManager();

    // ---- Process-wide settings, skin resources and the language table ----
    static void SetModuleInstance(HINSTANCE instance);
    static HINSTANCE ModuleInstance();
    static HINSTANCE ResourceModule();
    static int WindowsMajorVersion();
    static CUIString ModuleDirectory();
    static void SelectLanguage(const wchar_t* code, const wchar_t* fallback);
    static CUIString CurrentLanguage();
    static void SetResourceFolder(const wchar_t* path);
    static const CUIString& ResourceFolder();
    // An integer resource id or a resource name of type "ZIPRES".
    static bool LoadSkinArchive(CUIStringOrId resource, const wchar_t* languageFileName);
    // A new array (released with delete[]) or null with size 0.
    static BYTE* ReadResourceFile(const wchar_t* fileName, DWORD* size);
    static void StoreSkinFile(const wchar_t* archivePath, const BYTE* bytes, DWORD size);
    static void LoadLanguageTable(const wchar_t* fileName);
    static void ParseLanguageTable(const char* utf8, size_t length);
    static const wchar_t* LanguageText(const wchar_t* key);
    static void SetLanguageText(const wchar_t* key, const wchar_t* text);
    static void ResolveLanguageText(CUIString& text);
    static void EnableScaling(bool enable);
    static bool IsScalingEnabled();
    static void SetScaleFactor(float factor);
    static float ScaleFactor();
    static void SetScaledFontOffset(int offset);
    static int ScaledFontOffset();
    static int ScaleValue(const int& value);
    static RECT ScaleRect(RECT rect);
    // The creators the layout builder asks for tags it does not know itself.
    static void AddControlCreator(UIControlCreator creator);
    static const std::vector<UIControlCreator>& ControlCreators();
    static bool GetHslShift(short* hue, short* saturation, short* lightness);

    // ---- Window, root and messages ----
    void BindWindow(HWND window, const wchar_t* name);
    bool AttachRoot(CControlUI* root);
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The exit code that WM_QUIT carried.
    static int RunMessageLoop();
    static bool PreTranslateMessage(const MSG* message);
    bool TranslateAccelerator(MSG* message);
    bool PreMessageHandler(UINT message, WPARAM wParam, LPARAM lParam);

    bool RegisterMessageFilter(IMessageFilterUI* filter);
    bool UnregisterMessageFilter(IMessageFilterUI* filter);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddPostPaint(CControlUI* control);
    bool RemovePostPaint(CControlUI* control);
    bool RegisterAcceleratorTranslator(ITranslateAccelerator* translator);
    bool UnregisterAcceleratorTranslator(ITranslateAccelerator* translator);
    bool AddMouseLeaveListener(CControlUI* control);
    bool RemoveMouseLeaveListener(CControlUI* control);
    bool RegisterNativeWindow(CControlUI* owner, HWND window);
    bool UnregisterNativeWindow(HWND window);

    void InvalidateArea(RECT& area);
    void InvalidateAll();
    void RequestRelayout();
    void BeginMouseCapture();
    void EndMouseCapture();
    bool IsMouseCaptured() const;

    HWND HostWindow() const;
    HDC DeviceContext() const;
    HBITMAP OffscreenBitmap() const;
    CControlUI* RootControl() const;
    POINT LastMousePoint() const;
    bool IsPaintInProgress() const;
    void SetPaintInProgress(bool inProgress);
    bool UsesLayeredWindow() const;
    bool IsActivationSuppressed() const;
    CControlUI* ControlAtPoint(POINT point) const;
    RECT WindowRectInClient(HWND window) const;
    CUIPointerArray* FoundControls();
    const RECT& CaptionRect() const;
    const RECT& SizeBox() const;
    SIZE RoundCornerSize() const;
    SIZE MinTrackSize() const;
    SIZE MaxTrackSize() const;
    SIZE InitSize() const;
    bool WantsFrameFix() const;
    bool FrameFixWhenZoomed() const;
    static WORD ModifierKeyState();
    void ForgetControl(CControlUI* control);

    // ---- Notifications, timers, focus and names ----
    void RaiseNotification(CControlUI* control, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0,
                           bool asynchronous = false, bool unused = false);
    void DeliverNotification(UINotifyRecord& notification, bool asynchronous = false);
    void SetVirtualWindowsUsed(bool used);
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void AddDelayedCleanup(CControlUI* control);
    void PostAsyncNotifyMessage();

    bool StartTimer(CControlUI* control, int timerId, UINT elapseMs);
    bool StopTimer(CControlUI* control, int timerId);
    int KillControlTimers(CControlUI* control);
    void RemoveAllTimers();

    CControlUI* FocusedControl() const;
    void MoveFocus(CControlUI* control, bool focusWindow = true);
    void DeferFocus(CControlUI* control);
    bool TabToNextControl(bool forward);
    // The window's focus cues (a button's focus ring): shown once the
    // keyboard has moved or used the focus in this window, hidden again by a
    // mouse press in it, a new root or a page change that moves the focus by
    // program. Each window starts with them hidden.
    bool FocusCuesShown() const;
    void SetFocusCuesShown(bool shown);

    CControlUI* ControlByName(const wchar_t* name);
    bool RegisterControlName(CControlUI* control);
    bool RenameControl(CControlUI* control, const wchar_t* name);
    bool JoinOptionGroup(const wchar_t* group, CControlUI* control);
    CUIPointerArray* OptionGroupMembers(const wchar_t* group);
    void LeaveOptionGroup(const wchar_t* group, CControlUI* control);
    void RemoveAllOptionGroups();

    // ---- Colours, fonts, images, default attributes, window attributes ----
    void SetDisabledFontColor(DWORD color, bool shared = false);
    void SetDefaultFontColor(DWORD color, bool shared = false);
    void SetLinkFontColor(DWORD color, bool shared = false);
    void SetLinkHoverFontColor(DWORD color, bool shared = false);
    void SetSelectedColor(DWORD color, bool shared = false);
    DWORD DisabledFontColor() const;
    DWORD DefaultFontColor() const;
    DWORD LinkFontColor() const;
    DWORD LinkHoverFontColor() const;
    DWORD SelectedColor() const;

    HFONT RegisterFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                       bool shared = false);
    void ChangeDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic,
                           bool shared = false);
    UIFontRecord* DefaultFontRecord();
    HFONT FontById(int id);
    UIFontRecord* FontRecordById(int id);
    HFONT FindFont(const wchar_t* face, int size, bool bold, bool underline, bool italic);
    UIFontRecord* FontRecordByHandle(HFONT font);
    void RemoveAllFonts(bool shared = false);

    static CUIString ImageCacheKey(const wchar_t* name, int cornerRadius);
    UIImageRecord* ImageByKey(const wchar_t* key);
    UIImageRecord* AddImage(const wchar_t* name, const wchar_t* resourceType, DWORD maskColor, bool keepPixels,
                            bool shared, bool noScale, int cornerRadius);
    UIImageRecord* LookupImage(const wchar_t* name, const wchar_t* resourceType = nullptr, DWORD maskColor = 0,
                               bool keepPixels = false, bool noScale = false, int cornerRadius = 0);
    void RemoveAllImages(bool shared = false);

    void SetClassAttributeList(const wchar_t* className, const wchar_t* attributes, bool shared = false);
    const wchar_t* ClassAttributeList(const wchar_t* className);
    void RemoveAllClassAttributeLists(bool shared = false);
    void SetUseSharedResources(bool useShared);

    void SetWindowAttribute(const wchar_t* name, const wchar_t* value);
    void AddWindowCustomAttribute(const wchar_t* name, const wchar_t* value);
    const wchar_t* WindowCustomAttribute(const wchar_t* name);
    void RemoveAllWindowCustomAttributes();
    void SetInitSize(int cx, int cy);
    void SetSizeBox(const RECT& sizeBox);
    void SetCaptionRect(const RECT& caption);
    void SetRoundCorner(int cx, int cy);
    void SetMinTrackSize(int cx, int cy);
    void SetMaxTrackSize(int cx, int cy);
    void SetShowUpdateRect(bool show);
    void SetNoActivate(bool noActivate);
    void SetOpacity(BYTE opacity);
    void SetLayeredOpacity(BYTE opacity);
    void SetLayered(bool layered);
    void SetLayeredImage(const wchar_t* imageAttribute);

private:
    void NotifyListeners(UINotifyRecord& notification);
    void DeliverQueuedNotifications();
    void FreeQueuedNotifications();
    void DisposeDelayedCleanup();
    UITimerRecord* TimerAt(int index) const;
    bool Win32TimerIdInUse(UINT id) const;
    void DeliverTimer(UINT win32Id, LPARAM lParam);
    UIEventRecord MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const;
    static void SendEvent(CControlUI* control, UIEventRecord event);
    // The control under the point; null, with foreign set, when it belongs to
    // another manager.
    CControlUI* OwnControlAt(POINT point, bool& foreign) const;
    void HandleMouseMove(LPARAM lParam, WPARAM wParam);
    void PaintWindow();
    // False when a layered window's first layout asks for a full repaint
    // instead of this one.
    bool LayOutTree(const RECT& client);
    void ReleaseOffscreen();
    bool EnsureOffscreen(const RECT& client);
    // The layered-window steps of a paint: native child windows drawn into
    // the offscreen pixels, the layered image's alpha applied, the result
    // handed to UpdateLayeredWindow.
    void ClearOffscreenArea(const RECT& client, const RECT& area);
    void PrintNativeWindowsLayered(const RECT& area);
    void ApplyLayeredImage(const RECT& client, const RECT& area);
    void PresentLayered(const RECT& client);
    void HideTooltip();
    bool HandleMouseHover(LPARAM lParam);
    void HandleMouseLeave();
    void HandleKillFocus(WPARAM wParam);
    void PrintClient(HDC dc, LPARAM flags);
    bool HandleShortcut(WPARAM character);
    bool FocusKeepsTabKey() const;
    // Every manager bound to a window, in the order they were bound.
    static std::vector<CUIManager*>& LiveManagers();
    void LeaveLiveManagers();
    // Kill-focus event and "killfocus" for the focus control; no focus after.
    void ClearFocus(CControlUI* sender);

    // Fields in the order the rest of the framework reasons about them; the
    // files that implement each group of members add their own helpers.
    CUIString name_;
    HWND window_ = nullptr;
    HDC windowDc_ = nullptr;

    HDC offscreenDc_ = nullptr;
    HDC layeredBackgroundDc_ = nullptr;
    HBITMAP offscreenBitmap_ = nullptr;
    DWORD* offscreenPixels_ = nullptr;
    HBITMAP layeredBackgroundBitmap_ = nullptr;
    DWORD* layeredBackgroundPixels_ = nullptr;

    int maxTipWidth_ = -1;
    HWND tooltipWindow_ = nullptr;
    TOOLINFOW toolInfo_ = {};
    CUIString tooltipText_;  // the text toolInfo_ points at
    int hoverTimeMs_ = 200;
    bool noActivate_ = false;
    bool showDirty_ = false;

    CControlUI* root_ = nullptr;
    CControlUI* focus_ = nullptr;
    CControlUI* hover_ = nullptr;
    CControlUI* click_ = nullptr;
    CControlUI* keyControl_ = nullptr;
    POINT lastMousePoint_ = {-1, -1};

    SIZE minTrackSize_ = {0, 0};
    SIZE maxTrackSize_ = {0, 0};
    SIZE initSize_ = {0, 0};
    RECT sizeBox_ = {0, 0, 0, 0};
    SIZE roundCorner_ = {0, 0};
    RECT caption_ = {0, 0, 0, 0};
    int timerIdCounter_ = 4096;

    bool firstLayoutPending_ = true;
    bool relayoutNeeded_ = false;
    bool focusPending_ = false;
    bool focusCuesShown_ = false;
    bool offscreenPainting_ = true;
    BYTE opacity_ = 255;
    bool layered_ = false;
    bool layeredBackgroundDirty_ = false;
    RECT pendingLayeredRect_ = {0, 0, 0, 0};
    UIImageDrawRecord layeredImage_;
    bool frameFix_ = false;
    bool frameFixWhenZoomed_ = false;

    bool mouseTracking_ = false;
    bool mouseCaptured_ = false;
    bool paintInProgress_ = false;
    bool virtualWindowsUsed_ = false;
    bool asyncNotifyPosted_ = false;

    CUIPointerArray notifiers_;
    CUIPointerArray timers_;
    CUIPointerArray preMessageFilters_;
    CUIPointerArray messageFilters_;
    CUIPointerArray postPaintControls_;
    CUIPointerArray nativeWindows_;
    CUIPointerArray nativeWindowOwners_;
    CUIPointerArray delayedCleanup_;
    CUIPointerArray asyncNotifications_;
    CUIPointerArray foundControls_;
    CUIPointerArray mouseLeaveListeners_;

    CUIStringMap controlNames_{kMapBuckets};
    CUIStringMap windowCustomAttributes_{kMapBuckets};
    CUIStringMap optionGroups_{kMapBuckets};

    bool useSharedResources_ = false;
    UIResourceSet resources_;
    CUIPointerArray acceleratorTranslators_;
};

}  // namespace SkinUI
