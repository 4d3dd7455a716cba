#pragma once

#include "ui/core/container/container_ui.h"
#include "ui/core/types/ui_string.h"

namespace SkinUI {

// A container whose content comes from a second layout file ("xmlfile"),
// built when the control is attached to its window. It takes no children
// from the layout that holds it: it does not answer "IContainer".
class CChildLayoutUI : public CContainerUI {
public:
    CChildLayoutUI();
    ~CChildLayoutUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    // Builds the file's layout as the only child; without a file nothing
    // happens, and a file that cannot be built leaves no children.
    void Initialize() override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    // Stored only; nothing is loaded until Initialize.
    void SetChildLayoutFile(const wchar_t* fileName);
    const CUIString& GetChildLayoutFile() const { return fileName_; }

private:
    CUIString fileName_;
};

}  // namespace SkinUI
