#include "ui/controls/activex/activex_ui.h"

#include <cwchar>
#include <string>

#include "ui/controls/activex/activex_site.h"
#include "ui/controls/activex/activex_window.h"
#include "ui/controls/common/attribute_values.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

constexpr size_t kMaxClassIdText = 99;
constexpr int kHimetricPerInch = 2540;

}  // namespace

CActiveXUI::CActiveXUI()
{
    const HRESULT result = ::CoInitialize(nullptr);
    comInitialized_ = result == S_OK || result == S_FALSE;
}

CActiveXUI::~CActiveXUI()
{
    CActiveXUI::DestroyHostedObject();
    if (comInitialized_) {
        ::CoUninitialize();
    }
}

const wchar_t* CActiveXUI::GetTypeName() const { return L"ActiveX"; }

void* CActiveXUI::LookupInterface(const wchar_t* name)
{
    if (name != nullptr && wcscmp(name, L"ActiveX") == 0) {
        return this;
    }
    return CControlUI::LookupInterface(name);
}

UINT CActiveXUI::GetBehaviorFlags() const { return kUIBehaviorTabStop; }

HWND CActiveXUI::GetHostedWindow() const { return hostWindow_; }

bool CActiveXUI::IsWindowless() const { return site_ && site_.get()->IsWindowless(); }

bool CActiveXUI::IsInPlaceActive() const { return site_ && site_.get()->IsInPlaceActive(); }

void CActiveXUI::SetClassIdText(const wchar_t* text)
{
    const std::wstring clipped = std::wstring(text != nullptr ? text : L"").substr(0, kMaxClassIdText);
    CLSID classId = GUID_NULL;
    const HRESULT result = !clipped.empty() && clipped[0] == L'{'
                               ? ::CLSIDFromString(clipped.c_str(), &classId)
                               : ::CLSIDFromProgID(clipped.c_str(), &classId);
    if (FAILED(result)) {
        classId = GUID_NULL;
    }
    SetClassId(classId);
}

bool CActiveXUI::SetClassId(const CLSID& classId)
{
    if (classId == GUID_NULL) {
        return false;
    }
    created_ = false;
    classId_ = classId;
    if (!createOnLayout_) {
        CreateHostedObject();
    }
    return true;
}

void CActiveXUI::SetCreateOnLayout(bool onLayout)
{
    if (createOnLayout_ == onLayout) {
        return;
    }
    if (!onLayout && !created_ && classId_ != GUID_NULL) {
        CreateHostedObject();
    }
    createOnLayout_ = onLayout;
}

HRESULT CActiveXUI::QueryHostedObject(REFIID iid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!hostedObject_) {
        return E_PENDING;
    }
    return hostedObject_.get()->QueryInterface(iid, object);
}

void CActiveXUI::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    using namespace attribute_values;
    if (name == nullptr) {
        return;
    }
    value = OrEmpty(value);
    const NameMatcher is{name};
    if (is(L"clsid")) {
        SetClassIdText(value);
    } else if (is(L"modulename")) {
        SetModulePath(value);
    } else if (is(L"delaycreate")) {
        SetCreateOnLayout(IsTrue(value));
    } else {
        CControlUI::ApplyAttribute(name, value);
    }
}

void CActiveXUI::UpdateExtent()
{
    HDC screen = ::GetDC(nullptr);
    const SIZEL extent = {::MulDiv(kHimetricPerInch, position_.right - position_.left, ::GetDeviceCaps(screen, LOGPIXELSX)),
                          ::MulDiv(kHimetricPerInch, position_.bottom - position_.top, ::GetDeviceCaps(screen, LOGPIXELSY))};
    ::ReleaseDC(nullptr, screen);
    SIZEL copy = extent;
    hostedObject_.get()->SetExtent(DVASPECT_CONTENT, &copy);
}

void CActiveXUI::PlaceInPlaceObject()
{
    if (site_.get()->InPlaceObject() != nullptr) {
        const RECT rect = site_.get()->ObjectRect();
        site_.get()->InPlaceObject()->SetObjectRects(&rect, &rect);
    }
}

void CActiveXUI::SetBounds(RECT bounds, bool invalidate)
{
    CControlUI::SetBounds(bounds, invalidate);
    if (!created_) {
        CreateHostedObject();
    }
    if (!hostedObject_ || !site_) {
        return;
    }
    UpdateExtent();
    PlaceInPlaceObject();
    if (!site_.get()->IsWindowless() && site_.get()->ChildWindow() != nullptr) {
        ::MoveWindow(site_.get()->ChildWindow()->GetHWND(), position_.left, position_.top, position_.right - position_.left,
                     position_.bottom - position_.top, TRUE);
    }
}

void CActiveXUI::OffsetBounds(int dx, int dy, bool invalidate)
{
    CControlUI::OffsetBounds(dx, dy, invalidate);
    if (site_ && !site_.get()->IsWindowless() && site_.get()->ChildWindow() != nullptr) {
        ::MoveWindow(site_.get()->ChildWindow()->GetHWND(), position_.left, position_.top, position_.right - position_.left,
                     position_.bottom - position_.top, TRUE);
    }
}

void CActiveXUI::SetShown(bool show)
{
    CControlUI::SetShown(show);
    if (hostWindow_ != nullptr && site_ && !site_.get()->IsWindowless()) {
        ::ShowWindow(hostWindow_, IsShown() ? SW_SHOW : SW_HIDE);
    }
}

void CActiveXUI::SetInheritedShown(bool shown)
{
    CControlUI::SetInheritedShown(shown);
    if (hostWindow_ != nullptr && site_ && !site_.get()->IsWindowless()) {
        ::ShowWindow(hostWindow_, IsShown() ? SW_SHOW : SW_HIDE);
    }
}

bool CActiveXUI::PaintLayers(HDC dc, const RECT& /*dirty*/, CControlUI* /*stopControl*/)
{
    if (site_ && site_.get()->IsWindowless() && site_.get()->ViewObject() != nullptr) {
        const RECTL bounds = {position_.left, position_.top, position_.right, position_.bottom};
        site_.get()->ViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, &bounds, nullptr, 0);
    }
    return true;
}

LRESULT CActiveXUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (!site_ || !site_.get()->IsInPlaceActive() || site_.get()->InPlaceObject() == nullptr || !site_.get()->IsWindowless()) {
        return 0;
    }
    const bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
    if (mouse && !AcceptsMouse()) {
        return 0;
    }
    bool consume = false;
    if (mouse || message == WM_SETCURSOR) {
        bool hit = site_.get()->HasCapture();
        if (!hit) {
            const utility::ScopedComPtr<IViewObjectEx> view = utility::queryCom<IViewObjectEx>(site_.get()->ViewObject());
            if (!view) {
                return 0;
            }
            const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            DWORD result = HITRESULT_OUTSIDE;
            view.get()->QueryHitPoint(DVASPECT_CONTENT, &position_, point, 0, &result);
            hit = result == HITRESULT_HIT;
        }
        if (!hit) {
            return 0;
        }
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
            if (manager_ != nullptr && !manager_->IsActivationSuppressed()) {
                ::SetFocus(manager_->HostWindow());
            }
            TakeFocus();
        }
        consume = message != WM_SETCURSOR;
    } else if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        if (!HasFocus()) {
            return 0;
        }
        consume = true;
    } else if (message != WM_HELP && message != WM_CONTEXTMENU) {
        return 0;
    }
    LRESULT result = 0;
    auto* windowless = static_cast<IOleInPlaceObjectWindowless*>(site_.get()->InPlaceObject());
    if (windowless->OnWindowMessage(message, wParam, lParam, &result) == S_OK) {
        handled = consume;
    }
    return result;
}

}  // namespace SkinUI
