#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/core/builder/dialog_builder_callback.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"

namespace testing_support {

// What the layout builder did to a control, in order.
struct BuildStep {
    std::wstring name;   // attribute name, or "attributes" for a whole list
    std::wstring value;
    bool hadManager;     // a manager was attached when the step ran
};

// A leaf control that records the attributes it receives and counts the
// live instances, so tests see every control the builder drops.
class RecordingControl : public SkinUI::CControlUI {
public:
    RecordingControl();
    ~RecordingControl() override;
    const wchar_t* GetTypeName() const override { return L"RecordingControl"; }
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;
    void ApplyAttributeString(const wchar_t* attributes) override;

    std::vector<BuildStep> steps;
    static int liveCount;
};

// The smallest container the builder can fill: keeps its children in order,
// refuses them while `refuse` is set (attribute refuse="true").
class RecordingContainer : public RecordingControl, public SkinUI::IContainerUI {
public:
    ~RecordingContainer() override;
    const wchar_t* GetTypeName() const override { return L"RecordingContainer"; }
    void* LookupInterface(const wchar_t* name) override;
    void AttachManager(SkinUI::CUIManager* manager, SkinUI::CControlUI* parent, bool initialize = true) override;
    void ApplyAttribute(const wchar_t* name, const wchar_t* value) override;

    SkinUI::CControlUI* GetChildAt(int index) const override;
    int GetChildIndex(SkinUI::CControlUI* control) const override;
    bool MoveChildTo(SkinUI::CControlUI*, int) override { return false; }
    bool MoveChildRangeTo(SkinUI::CControlUI*, int, int) override { return false; }
    int GetChildCount() const override { return static_cast<int>(children.size()); }
    bool AppendChild(SkinUI::CControlUI* control) override;
    bool InsertChildAt(SkinUI::CControlUI*, int) override { return false; }
    bool RemoveChild(SkinUI::CControlUI*, bool) override { return false; }
    bool RemoveChildAt(int, bool) override { return false; }
    void RemoveAllChildren() override;

    std::vector<SkinUI::CControlUI*> children;
    bool refuse = false;
};

// Registers, once per process, a control creator that makes "Box"
// (RecordingContainer) and "Leaf" (RecordingControl), written in any case,
// and writes down every tag it is offered.
void RegisterRecordingCreator();
std::vector<std::wstring>& OfferedToCreator();

// A builder callback that makes "Custom" and writes down what it is offered.
class RecordingCallback : public SkinUI::IDialogBuilderCallback {
public:
    SkinUI::CControlUI* CreateControl(const wchar_t* tag) override;
    std::vector<std::wstring> offered;
};

}  // namespace testing_support
