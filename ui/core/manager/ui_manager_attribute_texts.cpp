// The attribute texts a manager keeps: default attribute lists per control
// class (applied by the layout builder before an element's own attributes)
// and the window attributes the manager itself does not use.
#include "ui/core/manager/ui_manager.h"

#include <new>

#include "ui/core/manager/shared_resource_set.h"

namespace SkinUI {
namespace {

// Every value of the map is a CUIString* it owns.
void DeleteTexts(CUIStringMap& texts)
{
    // The texts are deleted while the keys can still reach them; RemoveAll then drops the dead
    // pointers.
    for (int i = 0; i < texts.GetSize(); ++i) {
        if (const wchar_t* key = texts.KeyAt(i)) {
            delete static_cast<CUIString*>(texts.Find(key, false));
        }
    }
    texts.RemoveAll();
}

}  // namespace

// A second list for the same class replaces the first; the two are not merged. The new text is
// allocated before the old one is touched, so running out of memory there leaves the old list in
// place.
void CUIManager::SetClassAttributeList(const wchar_t* className, const wchar_t* attributes, bool shared)
{
    if (className == nullptr || attributes == nullptr) {
        return;
    }
    CUIStringMap& lists =
        (shared || useSharedResources_) ? SharedResourceSet().classAttributeLists : resources_.classAttributeLists;
    auto* copy = new (std::nothrow) CUIString(attributes);
    if (copy == nullptr) {
        return;
    }
    if (auto* old = static_cast<CUIString*>(lists.Find(className, false))) {
        delete old;
        lists.Remove(className);
    }
    // The map did not take the text, so it is still owned here.
    if (!lists.Insert(className, copy)) {
        delete copy;
    }
}

// The window's own list hides the shared one completely. The pointer belongs to the stored text
// and is dead once that list is replaced or removed.
const wchar_t* CUIManager::ClassAttributeList(const wchar_t* className)
{
    if (className == nullptr) {
        return nullptr;
    }
    auto* list = static_cast<CUIString*>(resources_.classAttributeLists.Find(className));
    if (list == nullptr) {
        list = static_cast<CUIString*>(SharedResourceSet().classAttributeLists.Find(className));
    }
    return list != nullptr ? list->GetData() : nullptr;
}

// Only the argument picks the set here; useSharedResources_ is not consulted, although
// SetClassAttributeList obeys it.
void CUIManager::RemoveAllClassAttributeLists(bool shared)
{
    DeleteTexts(shared ? SharedResourceSet().classAttributeLists : resources_.classAttributeLists);
}

// Moves nothing already stored: the flag only steers later registrations.
void CUIManager::SetUseSharedResources(bool useShared) { useSharedResources_ = useShared; }

// Unlike class attribute lists, a name that is already set keeps its value, and empty names or
// values are ignored.
void CUIManager::AddWindowCustomAttribute(const wchar_t* name, const wchar_t* value)
{
    if (name == nullptr || name[0] == L'\0' || value == nullptr || value[0] == L'\0') {
        return;
    }
    if (windowCustomAttributes_.Find(name, false) != nullptr) {
        return;  // the first value stays
    }
    auto* copy = new (std::nothrow) CUIString(value);
    if (copy != nullptr && !windowCustomAttributes_.Insert(name, copy)) {
        delete copy;
    }
}

// Null means the attribute was never stored, since empty values are refused on the way in.
const wchar_t* CUIManager::WindowCustomAttribute(const wchar_t* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    auto* value = static_cast<CUIString*>(windowCustomAttributes_.Find(name));
    return value != nullptr ? value->GetData() : nullptr;
}

void CUIManager::RemoveAllWindowCustomAttributes() { DeleteTexts(windowCustomAttributes_); }

}  // namespace SkinUI
