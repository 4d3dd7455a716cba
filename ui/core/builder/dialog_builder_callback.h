#pragma once

namespace SkinUI {

class CControlUI;

// Asked by the layout builder for element tags that neither its own table nor
// the process's control creators make; every skinned window passes itself.
class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(const wchar_t* tag) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

}  // namespace SkinUI
