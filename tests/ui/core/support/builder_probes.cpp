#include "support/builder_probes.h"

#include <cwchar>

#include "ui/core/manager/ui_manager.h"

namespace testing_support {

// Containers are counted too, since they derive from this class.
int RecordingControl::liveCount = 0;

RecordingControl::RecordingControl() { ++liveCount; }
RecordingControl::~RecordingControl() { --liveCount; }

void RecordingControl::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    steps.push_back({name, value, manager_ != nullptr});
    CControlUI::ApplyAttribute(name, value);
}

void RecordingControl::ApplyAttributeString(const wchar_t* attributes)
{
    steps.push_back({L"attributes", attributes, manager_ != nullptr});
    CControlUI::ApplyAttributeString(attributes);
}

// Children are disposed while the vector still exists; the base destructor would run too late for
// that.
RecordingContainer::~RecordingContainer() { RemoveAllChildren(); }

void* RecordingContainer::LookupInterface(const wchar_t* name)
{
    if (std::wcscmp(name, L"IContainer") == 0) {
        // The cast is needed because IContainerUI is the second base and lies at another address
        // than the control; a void pointer cannot be adjusted later.
        return static_cast<SkinUI::IContainerUI*>(this);
    }
    return RecordingControl::LookupInterface(name);
}

void RecordingContainer::AttachManager(SkinUI::CUIManager* manager, SkinUI::CControlUI* parent, bool initialize)
{
    RecordingControl::AttachManager(manager, parent, initialize);
    // Reaches the children present now. AppendChild attaches no manager itself.
    for (SkinUI::CControlUI* child : children) {
        child->AttachManager(manager, this, initialize);
    }
}

void RecordingContainer::ApplyAttribute(const wchar_t* name, const wchar_t* value)
{
    if (std::wcscmp(name, L"refuse") == 0) {
        refuse = std::wcscmp(value, L"true") == 0;
    }
    RecordingControl::ApplyAttribute(name, value);
}

SkinUI::CControlUI* RecordingContainer::GetChildAt(int index) const
{
    return index >= 0 && index < GetChildCount() ? children[static_cast<size_t>(index)] : nullptr;
}

int RecordingContainer::GetChildIndex(SkinUI::CControlUI* control) const
{
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool RecordingContainer::AppendChild(SkinUI::CControlUI* control)
{
    // A refused control is neither kept nor disposed, so it remains the caller's.
    if (refuse) {
        return false;
    }
    children.push_back(control);
    return true;
}

void RecordingContainer::RemoveAllChildren()
{
    for (SkinUI::CControlUI* child : children) {
        child->Dispose();
    }
    children.clear();
}

std::vector<std::wstring>& OfferedToCreator()
{
    // The list lives as long as the process and is shared by its tests, so entries from earlier
    // ones remain until a test clears it.
    static std::vector<std::wstring> offered;
    return offered;
}

namespace {

SkinUI::CControlUI* RecordingCreator(const wchar_t* tag)
{
    OfferedToCreator().push_back(tag);
    if (_wcsicmp(tag, L"Box") == 0) {
        return new RecordingContainer();
    }
    if (_wcsicmp(tag, L"Leaf") == 0) {
        return new RecordingControl();
    }
    return nullptr;
}

}  // namespace

void RegisterRecordingCreator()
{
    // The initialiser of a local static runs once, so repeated calls do not add the creator again.
    static const bool registered = [] {
        SkinUI::CUIManager::AddControlCreator(&RecordingCreator);
        return true;
    }();
    (void)registered;
}

SkinUI::CControlUI* RecordingCallback::CreateControl(const wchar_t* tag)
{
    offered.push_back(tag);
    return _wcsicmp(tag, L"Custom") == 0 ? new RecordingControl() : nullptr;
}

}  // namespace testing_support
