/*
 * Provides the base behaviour that controls share: lifetime, attachment to a manager and parent,
 * the cover, texts and simple state. AttachManager stores both links and then starts Initialize,
 * which runs the overridable hook before the OnInit listeners. Setters compare first where a
 * change has a cost, and then ask for a repaint or for a new layout by the parent. Dispose ends
 * the control's life and the destructor releases what it owns.
 */
#include "ui/core/control/control_ui.h"

#include "ui/core/manager/ui_manager.h"

namespace SkinUI {

// True when scaling is switched off on an enlarged display: a factor of 1.5 without scaling sets
// it, a factor of 1.0 does not.
CControlUI::CControlUI()
    : noScale_(!CUIManager::IsScalingEnabled() && CUIManager::ScaleFactor() > 1.0f)
{
}

void CControlUI::Dispose()
{
    if (manager_ != nullptr) {
        manager_->RemoveMouseLeaveListener(this);
    }
    // The object must come from new, and nothing may touch it after this call.
    delete this;
}

CControlUI::~CControlUI()
{
    if (cover_ != nullptr) {
        cover_->Dispose();
        cover_ = nullptr;
    }
    ClearExtraAttributes();
    // The listeners run while name_ and manager_ are still usable, but the derived parts are
    // already destroyed, so virtual calls on the control end in this class. The manager is told to
    // forget the control after them.
    if (OnDestroy.HasAny()) {
        OnDestroy.InvokeAll(this);
    }
    if (manager_ != nullptr) {
        manager_->ForgetControl(this);
    }
}

CUIString CControlUI::GetControlName() const { return name_; }

void CControlUI::SetControlName(const wchar_t* name)
{
    if (name_ == name) {
        return;
    }
    // The manager's rename calls back here once the name map holds the new
    // name; storing after it keeps the old name removable from the map.
    if (manager_ != nullptr) {
        manager_->RenameControl(this, name);
    }
    name_ = name;
}

const wchar_t* CControlUI::GetTypeName() const { return L"Control"; }

void* CControlUI::LookupInterface(const wchar_t* name)
{
    return (name != nullptr && wcscmp(name, L"Control") == 0) ? this : nullptr;
}

UINT CControlUI::GetBehaviorFlags() const { return 0; }
HWND CControlUI::GetHostedWindow() const { return nullptr; }
// Performs nothing itself; the base just answers whether an action would be possible now.
bool CControlUI::PerformAction() { return IsShown() && IsUsable(); }
CUIManager* CControlUI::GetOwnerManager() const { return manager_; }

void CControlUI::AttachManager(CUIManager* manager, CControlUI* parent, bool initialize)
{
    if (cover_ != nullptr) {
        cover_->AttachManager(manager, this, initialize);
    }
    manager_ = manager;
    parent_ = parent;
    // Both links are set by now, so the hook and the listeners can use them. A control without a
    // parent is attached but not initialised here, and attaching a control again runs its
    // initialisation again.
    if (initialize && parent_ != nullptr) {
        Initialize();
    }
}

CControlUI* CControlUI::GetParentControl() const { return parent_; }
CControlUI* CControlUI::GetCoverControl() const { return cover_; }

void CControlUI::SetCoverControl(CControlUI* cover)
{
    // Without this test, setting the same cover again would dispose it and then keep the dead
    // pointer.
    if (cover == cover_) {
        return;
    }
    if (cover_ != nullptr) {
        cover_->Dispose();
    }
    cover_ = cover;
    if (cover_ == nullptr) {
        return;
    }
    if (manager_ != nullptr) {
        manager_->InitControls(cover_, this);
    } else {
        // Without a window yet the cover only learns its parent; it is
        // initialised when this control is attached to a manager.
        cover_->AttachManager(nullptr, this, false);
    }
    if (IsShown()) {
        MarkForRelayout();
    } else {
        // A hidden control passes its state on at once, because the new cover starts with its
        // inherited visibility on.
        cover_->SetInheritedShown(false);
    }
}

CUIString CControlUI::GetDisplayText() const { return text_; }

void CControlUI::SetDisplayText(const wchar_t* text)
{
    if (text_ == text) {
        return;
    }
    text_ = text;
    // The parent is marked because it lays this control out, and another text may need another
    // size.
    MarkParentForRelayout();
}

CUIString CControlUI::GetTipText() const { return tipText_; }

void CControlUI::SetTipText(const wchar_t* text)
{
    CUIString tip(text);
    // Attribute text can mark a line break this way: "One<n>Two" becomes a tip of two lines.
    tip.Replace(L"<n>", L"\r\n");
    tipText_ = tip;
}

void CControlUI::SetTipWidth(int width) { tipWidth_ = width; }
int CControlUI::GetTipWidth() const { return tipWidth_; }
wchar_t CControlUI::GetAccessKey() const { return accessKey_; }
void CControlUI::SetAccessKey(wchar_t key) { accessKey_ = key; }
bool CControlUI::IsMenuEnabled() const { return menuEnabled_; }
void CControlUI::SetMenuEnabled(bool enabled) { menuEnabled_ = enabled; }
const CUIString& CControlUI::GetUserText() const { return userText_; }
void CControlUI::SetUserText(const wchar_t* text) { userText_ = text; }
UINT_PTR CControlUI::GetUserTag() const { return userTag_; }
void CControlUI::SetUserTag(UINT_PTR tag) { userTag_ = tag; }

bool CControlUI::IsUsable() const { return enabled_; }

void CControlUI::SetUsable(bool enable)
{
    if (enabled_ == enable) {
        return;
    }
    enabled_ = enable;
    RequestRepaint();
}

bool CControlUI::AcceptsMouse() const { return mouseEnabled_; }
void CControlUI::SetAcceptsMouse(bool enable) { mouseEnabled_ = enable; }
bool CControlUI::AcceptsKeyboard() const { return keyboardEnabled_; }
void CControlUI::SetAcceptsKeyboard(bool enable) { keyboardEnabled_ = enable; }
bool CControlUI::IsFloating() const { return floating_; }

void CControlUI::SetFloating(bool floating)
{
    if (floating_ == floating) {
        return;
    }
    floating_ = floating;
    MarkParentForRelayout();
}

void CControlUI::Initialize()
{
    InitializeHook();
    if (OnInit.HasAny()) {
        OnInit.InvokeAll(this);
    }
}

void CControlUI::InitializeHook() {}

SIZE CControlUI::MeasureSize(SIZE)
{
    // The available size is ignored; the base answers its fixed size, which is 0 by 0 until one is
    // set.
    return SIZE{fixedCx_, fixedCy_};
}

void CControlUI::SetVirtualWindowName(const wchar_t* name)
{
    virtualWindowName_ = name;
    if (manager_ != nullptr) {
        manager_->SetVirtualWindowsUsed(true);
    }
}

CUIString CControlUI::GetVirtualWindowName() const
{
    // The nearest name up the parent chain wins: an unnamed control in an unnamed panel on a page
    // named "page" answers "page".
    if (!virtualWindowName_.IsEmptyText()) {
        return virtualWindowName_;
    }
    if (parent_ != nullptr) {
        return parent_->GetVirtualWindowName();
    }
    return CUIString();
}

}  // namespace SkinUI
