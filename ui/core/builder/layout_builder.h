#pragma once

#include <windows.h>

#include "ui/core/builder/dialog_builder_callback.h"
#include "ui/core/markup/xml_document.h"
#include "ui/core/types/ui_string.h"
#include "ui/core/types/ui_string_or_id.h"

namespace SkinUI {

class CControlUI;
class CUIManager;
class IContainerUI;

// Turns a layout document (a file, markup text or a resource) into a tree of
// controls for one window: the root's resource children (Image, Font,
// Default) fill the manager, a root named Window passes its attributes to the
// manager as window attributes, every other element becomes a control.
// Lives for one build; the caller attaches the answer with
// CUIManager::AttachRoot.
class CLayoutBuilder {
public:
    CLayoutBuilder();
    CLayoutBuilder(const CLayoutBuilder&) = delete;
    CLayoutBuilder& operator=(const CLayoutBuilder&) = delete;

    // A value below 0x10000 is a resource id of `resourceType`; text starting
    // with '<' is markup; any other text is a file name (absolute, resource
    // folder, skin archive). Answers the first control of the layout or null.
    CControlUI* Create(CUIStringOrId source, const wchar_t* resourceType, IDialogBuilderCallback* callback,
                       CUIManager* manager, CControlUI* parent = nullptr);
    CControlUI* CreateFromDocument(IDialogBuilderCallback* callback, CUIManager* manager,
                                   CControlUI* parent = nullptr);
    // The first control this level created and kept, or null.
    CControlUI* ParseChildren(const CXmlElement& element, CControlUI* parent, CUIManager* manager);

    // The last load or parse error; empty after a successful build.
    void ErrorMessage(wchar_t* buffer, int max) const;
    void ErrorLocation(wchar_t* buffer, int max) const;

    // Includes nested deeper than this are skipped, so a layout that includes
    // itself ends instead of exhausting the stack.
    static constexpr int kMaxIncludeDepth = 16;

private:
    CLayoutBuilder(int includeDepth);
    bool LoadSource(CUIStringOrId source, const wchar_t* resourceType);
    bool LoadResource(UINT id, const wchar_t* resourceType);
    void FillManagerResources(const CXmlElement& root, CUIManager* manager);
    void ParseInclude(const CXmlElement& element, CControlUI* parent, CUIManager* manager);
    enum class TreeNodePlacement { Placed, Skipped, Misplaced };
    TreeNodePlacement ParseTreeNode(const CXmlElement& element, CControlUI* parent, CUIManager* manager);
    static IContainerUI* ContainerOf(CControlUI* control);
    static IContainerUI* ChildContainerOf(CControlUI* parent);
    CControlUI* CreateControlFor(const wchar_t* tag);
    void ConfigureControl(CControlUI* control, const CXmlElement& element, CUIManager* manager);
    void SetLoadError(const wchar_t* message, const wchar_t* location);

    CXmlDocument document_;
    IDialogBuilderCallback* callback_ = nullptr;
    const wchar_t* resourceType_ = nullptr;
    int includeDepth_ = 0;
    // Set when the source could not be read at all, which the document's own
    // parse error does not describe.
    CUIString loadErrorMessage_;
    CUIString loadErrorLocation_;
};

}  // namespace SkinUI
