#pragma once

#include <windows.h>
#include <ole2.h>

#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_notify.h"
#include "utility/system/scoped_com.h"

namespace SkinUI {

class CActiveXCtrl;

// Embeds a COM ActiveX control: made from a class id or ProgID through COM or
// from the class factory of a given module in the system folder, hosted as
// its OLE container and in-place site, either windowless (drawn through its
// view object and fed window messages through the manager's filter) or
// windowed (in an
// "ActiveXWnd" child window that follows this control).
class CActiveXUI : public CControlUI, public IMessageFilterUI {
public:
    CActiveXUI();
    ~CActiveXUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    UINT GetBehaviorFlags() const override;
    HWND GetHostedWindow() const override;
    void SetBounds(RECT bounds, bool invalidate = true) override;
    void OffsetBounds(int dx, int dy, bool invalidate = true) override;
    void SetShown(bool show = true) override;
    void SetInheritedShown(bool shown) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    bool PaintLayers(HDC dc, const RECT& dirty, CControlUI* stopControl) override;

    // Releases the hosted object and its site.
    virtual void DestroyHostedObject();
    // Releases any previous object, then makes, sites and activates a new one.
    virtual bool CreateHostedObject();

    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // "{...}" is a class id, anything else a ProgID; text that converts to
    // nothing leaves the class id unset.
    void SetClassIdText(const wchar_t* text);
    // False (and nothing changes) for GUID_NULL.
    bool SetClassId(const CLSID& classId);
    const CLSID& GetClassId() const { return classId_; }
    // A DLL's bare file name, loaded from the system folder only
    // (activex_module_source.h); anything else leaves the registered class.
    void SetModulePath(const wchar_t* path) { modulePath_ = path != nullptr ? path : L""; }
    const CUIString& GetModulePath() const { return modulePath_; }
    void SetCreateOnLayout(bool onLayout);
    bool CreatesOnLayout() const { return createOnLayout_; }
    bool CreationAttempted() const { return created_; }
    HRESULT QueryHostedObject(REFIID iid, void** object);
    bool HasHostedObject() const { return hostedObject_.valid(); }
    bool IsWindowless() const;
    bool IsInPlaceActive() const;

protected:
    friend class CActiveXCtrl;
    friend class CActiveXWnd;
    friend class CActiveXFrameWnd;

    // The object from the module's class factory, else from COM; empty when
    // neither gives one.
    utility::ScopedComPtr<IUnknown> ObtainObject() const;
    // Pixels to HIMETRIC for IOleObject::SetExtent.
    void UpdateExtent();
    void PlaceInPlaceObject();

    CLSID classId_ = GUID_NULL;
    CUIString modulePath_;
    bool created_ = false;
    bool createOnLayout_ = true;
    utility::ScopedComPtr<IOleObject> hostedObject_;
    // The site is a COM object of ours; this is its owner's reference.
    utility::ScopedComPtr<CActiveXCtrl> site_;
    HWND hostWindow_ = nullptr;
    bool comInitialized_ = false;
};

}  // namespace SkinUI
