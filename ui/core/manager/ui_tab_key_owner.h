#pragma once

namespace SkinUI {

// A control that may keep the Tab key while it has the focus (the rich edit
// with "wanttab"). Such a control answers LookupInterface(kUITabKeyOwner)
// with this interface.
class IUITabKeyOwner {
public:
    virtual bool KeepsTabKey() const = 0;

protected:
    ~IUITabKeyOwner() = default;
};

constexpr wchar_t kUITabKeyOwner[] = L"TabKeyOwner";

}  // namespace SkinUI
