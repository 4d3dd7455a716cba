/*
 * Maps layout tags to new controls. One static table holds the known tags and, for the framework's
 * own classes, a maker function; a process-wide list of creators supplies the rest.
 * CreateRegisteredControl tries the table first and then the creators, so a creator cannot replace
 * a class that the table already makes.
 */
#include "ui/core/builder/control_factory.h"

#include <cwchar>
#include <iterator>

#include "ui/core/builder/core_control_classes.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

// Every tag a layout may write for a control, with the maker of the
// framework's own classes (null for the controls library's classes).
struct FactoryEntry {
    const wchar_t* tag;
    CControlUI* (*makeCore)();
};

constexpr FactoryEntry kFactoryTable[] = {
    {L"Edit", nullptr},
    {L"List", nullptr},
    {L"Text", nullptr},
    {L"Tree", nullptr},
    {L"HBox", MakeHorizontalLayout},
    {L"VBox", MakeVerticalLayout},
    {L"Combo", nullptr},
    {L"Label", nullptr},
    {L"Button", nullptr},
    {L"Option", nullptr},
    {L"Slider", nullptr},
    {L"Control", MakeControl},
    {L"ActiveX", nullptr},
    {L"GifAnim", nullptr},
    {L"Progress", nullptr},
    {L"RichEdit", nullptr},
    {L"CheckBox", nullptr},
    {L"ComboBox", nullptr},
    {L"DateTime", nullptr},
    {L"TreeView", nullptr},
    {L"Sliderex", nullptr},
    {L"Container", MakeContainer},
    {L"TabLayout", nullptr},
    {L"ScrollBar", MakeScrollBar},
    {L"ListHeader", nullptr},
    {L"TileLayout", MakeTileLayout},
    {L"WebBrowser", nullptr},
    {L"ChildLayout", MakeChildLayout},
    {L"VerticalLayout", MakeVerticalLayout},
    {L"ListHeaderItem", nullptr},
    {L"ListTextElement", nullptr},
    {L"ListHBoxElement", nullptr},
    {L"HorizontalLayout", MakeHorizontalLayout},
    {L"ListLabelElement", nullptr},
    {L"TransBkContainer", nullptr},
    {L"ListContainerElement", nullptr},
};

// The one tag that only matches as written.
constexpr const wchar_t* kExactCaseTag = L"GifAnim";

// Scans the whole table, so the order of entries does not matter. Lengths are compared first,
// which spares most string comparisons. "vbox" finds VBox, while "gifanim" finds nothing.
const FactoryEntry* FindEntry(const wchar_t* tag)
{
    if (tag == nullptr) {
        return nullptr;
    }
    const size_t length = std::wcslen(tag);
    for (const FactoryEntry& entry : kFactoryTable) {
        if (std::wcslen(entry.tag) != length) {
            continue;
        }
        const bool exact = std::wcscmp(entry.tag, kExactCaseTag) == 0;
        if ((exact ? std::wcscmp(tag, entry.tag) : _wcsicmp(tag, entry.tag)) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// A function-local static is built on first use, so creators can be registered even while other
// static objects are being initialized.
std::vector<UIControlCreator>& CreatorList()
{
    static std::vector<UIControlCreator> creators;
    return creators;
}

}  // namespace

// The answer points at the table's own literal, so it stays valid and must not be freed.
const wchar_t* CanonicalControlTag(const wchar_t* tag)
{
    const FactoryEntry* entry = FindEntry(tag);
    return entry != nullptr ? entry->tag : nullptr;
}

// Null has two causes here, an unknown tag or an entry whose maker is missing or returns null;
// callers treat them alike.
CControlUI* CreateCoreControl(const wchar_t* tag)
{
    const FactoryEntry* entry = FindEntry(tag);
    return entry != nullptr && entry->makeCore != nullptr ? entry->makeCore() : nullptr;
}

CControlUI* CreateRegisteredControl(const wchar_t* tag)
{
    CControlUI* control = CreateCoreControl(tag);
    // Creators receive the tag as the layout wrote it, not its table spelling. The first one to
    // return a control ends the search.
    for (UIControlCreator creator : CreatorList()) {
        if (control != nullptr) {
            break;
        }
        control = creator(tag);
    }
    return control;
}

void CUIManager::AddControlCreator(UIControlCreator creator)
{
    // Null is dropped here because the creation loop calls each entry unchecked. Duplicates are
    // kept.
    if (creator != nullptr) {
        CreatorList().push_back(creator);
    }
}

const std::vector<UIControlCreator>& CUIManager::ControlCreators() { return CreatorList(); }

}  // namespace SkinUI
