/*
 * Creates list, combo and tree controls from their layout tags. A table pairs each tag with a
 * small factory function, and CreateListControl walks it after resolving the tag to its canonical
 * form. RegisterListControls adds that creator to the manager's shared collection, after which
 * layout builders can find these controls.
 */
#include "ui/controls/list_controls.h"

#include <algorithm>
#include <cwchar>

#include "ui/controls/combo/combo_ui.h"
#include "ui/controls/list/list_container_element_ui.h"
#include "ui/controls/list/list_hbox_element_ui.h"
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/list/list_header_ui.h"
#include "ui/controls/list/list_text_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/controls/tree/tree_node_ui.h"
#include "ui/controls/tree/tree_view_ui.h"
#include "ui/core/builder/control_factory.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// Gives each class a factory with the same signature, so that a plain function pointer fits in the
// table. The new control belongs to the caller.
template <typename Control>
CControlUI* Make()
{
    return new Control();
}

struct ListTag {
    const wchar_t* tag;
    CControlUI* (*make)();
};

// Two tags may share a class: "Combo" and "ComboBox" both make a CComboUI. A new tag needs only a
// row here.
constexpr ListTag kListTags[] = {
    {L"List", &Make<CListUI>},
    {L"ListHeader", &Make<CListHeaderUI>},
    {L"ListHeaderItem", &Make<CListHeaderItemUI>},
    {L"ListLabelElement", &Make<CListLabelElementUI>},
    {L"ListTextElement", &Make<CListTextElementUI>},
    {L"ListContainerElement", &Make<CListContainerElementUI>},
    {L"ListHBoxElement", &Make<CListHBoxElementUI>},
    {L"Combo", &Make<CComboUI>},
    {L"ComboBox", &Make<CComboUI>},
    {L"TreeView", &Make<CTreeViewUI>},
    {L"Tree", &Make<CTreeViewUI>},
    {L"TreeNode", &Make<CTreeNodeUI>},
};

}  // namespace

CControlUI* CreateListControl(const wchar_t* tag)
{
    if (tag == nullptr) {
        return nullptr;
    }
    const wchar_t* canonical = CanonicalControlTag(tag);
    // A tag without a canonical form is compared as given, and case is ignored in either case.
    const wchar_t* name = canonical != nullptr ? canonical : tag;
    for (const ListTag& entry : kListTags) {
        if (_wcsicmp(name, entry.tag) == 0) {
            return entry.make();
        }
    }
    return nullptr;
}

void RegisterListControls()
{
    const auto& creators = CUIManager::ControlCreators();
    // The search makes repeated calls harmless: a second call finds the pointer already there and
    // adds nothing.
    if (std::find(creators.begin(), creators.end(), &CreateListControl) == creators.end()) {
        CUIManager::AddControlCreator(&CreateListControl);
    }
}

}  // namespace SkinUI
