#pragma once

#include "ui/core/container/container_ui.h"
#include "ui/core/types/ui_string.h"

namespace SkinUI {

// A container whose one child comes from a layout file of its own
// ("xmlfile"), built when the control is attached to its window. It answers
// only to "ChildLayout", not to the container's names.
class CChildLayoutUI : public CContainerUI {
public:
    CChildLayoutUI();
    ~CChildLayoutUI() override;

    const wchar_t* GetTypeName() const override;
    void* LookupInterface(const wchar_t* name) override;
    // Builds the file's tree in place of the usual initialisation (no hook,
    // no init event); without a tree the layout is left empty.
    void Initialize() override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    // Nothing is loaded until the control is initialised.
    void SetChildLayoutFile(const wchar_t* file);
    const CUIString& GetChildLayoutFile() const { return layoutFile_; }

private:
    CUIString layoutFile_;
};

}  // namespace SkinUI
