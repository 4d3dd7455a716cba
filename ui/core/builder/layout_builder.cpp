/*
 * Builds a control tree from a layout written as XML, taken from inline text, a file or a module
 * resource. Create loads the document, and CreateFromDocument then registers its images, fonts and
 * class defaults before ParseChildren makes controls, since ConfigureControl reads those defaults.
 * ParseChildren recurses through the elements and hands tree nodes and includes to their own
 * methods. Each include runs a nested builder with the same callback, manager and parent. Load
 * failures are kept in the builder, and the error getters fall back to the XML document when there
 * are none.
 */
#include "ui/core/builder/layout_builder.h"

#include <cwchar>
#include <cwctype>
#include <memory>

#include "ui/core/builder/control_factory.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"

namespace SkinUI {
namespace {

bool NameIs(const wchar_t* name, const wchar_t* expected) { return _wcsicmp(name, expected) == 0; }

// Only the word counts, in either case: "TRUE" is true, but "1" and "yes" are false.
bool IsTrueFlag(const wchar_t* value) { return _wcsicmp(value, L"true") == 0; }

// Stops at the first character that is not a digit, so "12px" gives 12, and text without a leading
// number gives 0.
int ParseDecimal(const wchar_t* value) { return static_cast<int>(std::wcstol(value, nullptr, 10)); }

// Hexadecimal ARGB after one optional '#'.
DWORD ParseMaskColor(const wchar_t* value)
{
    // "#80FF0000" and "80FF0000" both give 0x80FF0000.
    if (*value == L'#') {
        ++value;
    }
    return static_cast<DWORD>(std::wcstoul(value, nullptr, 16));
}

// Elements that ParseChildren must pass over at every level because they make no control.
// FillManagerResources reads the first three, and only directly under the root.
bool IsResourceElement(const wchar_t* name)
{
    return NameIs(name, L"Image") || NameIs(name, L"Font") || NameIs(name, L"Default") ||
           NameIs(name, L"MultiLanguage");
}

// max counts the terminator: with max 4, "layout" is stored as "lay". The result is terminated
// whenever there is room for one character.
void CopyText(wchar_t* buffer, int max, const wchar_t* text)
{
    if (buffer == nullptr || max <= 0) {
        return;
    }
    const size_t length = wcsnlen(text, static_cast<size_t>(max) - 1);
    std::wmemcpy(buffer, text, length);
    buffer[length] = L'\0';
}

struct ImageElement {
    CUIString name;
    CUIString resourceType;
    DWORD mask = 0;
    bool shared = false;
};

// The values a Font element gets for attributes it leaves out. The id of -1 marks a missing one,
// and such a font is not registered.
struct FontElement {
    int id = -1;
    CUIString name;
    int size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool makeDefault = false;
    bool shared = false;
};

struct DefaultElement {
    CUIString name;
    CUIString value;
    bool shared = false;
};

// Attribute names match in either case and unknown ones are ignored. If a name turns up twice, the
// later value stays.
ImageElement ReadImageElement(const CXmlElement& element)
{
    ImageElement image;
    for (int i = 0; i < element.AttributeCount(); ++i) {
        const wchar_t* name = element.AttributeName(i);
        const wchar_t* value = element.AttributeValue(i);
        if (NameIs(name, L"name")) {
            image.name = value;
        } else if (NameIs(name, L"restype")) {
            image.resourceType = value;
        } else if (NameIs(name, L"mask")) {
            image.mask = ParseMaskColor(value);
        } else if (NameIs(name, L"shared")) {
            image.shared = IsTrueFlag(value);
        }
    }
    return image;
}

FontElement ReadFontElement(const CXmlElement& element)
{
    FontElement font;
    for (int i = 0; i < element.AttributeCount(); ++i) {
        const wchar_t* name = element.AttributeName(i);
        const wchar_t* value = element.AttributeValue(i);
        if (NameIs(name, L"id")) {
            font.id = ParseDecimal(value);
        } else if (NameIs(name, L"name")) {
            font.name = value;
        } else if (NameIs(name, L"size")) {
            font.size = ParseDecimal(value);
        } else if (NameIs(name, L"bold")) {
            font.bold = IsTrueFlag(value);
        } else if (NameIs(name, L"underline")) {
            font.underline = IsTrueFlag(value);
        } else if (NameIs(name, L"italic")) {
            font.italic = IsTrueFlag(value);
        } else if (NameIs(name, L"default")) {
            font.makeDefault = IsTrueFlag(value);
        } else if (NameIs(name, L"shared")) {
            font.shared = IsTrueFlag(value);
        }
    }
    return font;
}

DefaultElement ReadDefaultElement(const CXmlElement& element)
{
    DefaultElement entry;
    for (int i = 0; i < element.AttributeCount(); ++i) {
        const wchar_t* name = element.AttributeName(i);
        const wchar_t* value = element.AttributeValue(i);
        if (NameIs(name, L"name")) {
            entry.name = value;
        } else if (NameIs(name, L"value")) {
            entry.value = value;
        } else if (NameIs(name, L"shared")) {
            entry.shared = IsTrueFlag(value);
        }
    }
    return entry;
}

// The value of the first attribute of that name (ignoring case), or null.
const wchar_t* FindAttribute(const CXmlElement& element, const wchar_t* wanted)
{
    for (int i = 0; i < element.AttributeCount(); ++i) {
        if (NameIs(element.AttributeName(i), wanted)) {
            return element.AttributeValue(i);
        }
    }
    return nullptr;
}

// Stricter than IsTrueFlag: the value must be "true" in lower case, so "True" leaves the control
// an ordinary child.
bool IsCover(const CXmlElement& element)
{
    constexpr int kCoverValueSize = 256;
    wchar_t value[kCoverValueSize] = {};
    return element.GetAttributeValue(L"cover", value, kCoverValueSize) && std::wcscmp(value, L"true") == 0;
}

}  // namespace

CLayoutBuilder::CLayoutBuilder() = default;

// Used for includes; the depth given here is what ParseInclude checks against the limit.
CLayoutBuilder::CLayoutBuilder(int includeDepth) : includeDepth_(includeDepth) {}

// Null can mean a failed load or a layout that produced no control; ErrorMessage tells a load
// failure apart. With a parent, the controls are already attached to it when this returns, and the
// answer is just the first of them.
CControlUI* CLayoutBuilder::Create(CUIStringOrId source, const wchar_t* resourceType,
                                   IDialogBuilderCallback* callback, CUIManager* manager, CControlUI* parent)
{
    callback_ = callback;
    if (!LoadSource(source, resourceType)) {
        return nullptr;
    }
    return CreateFromDocument(callback, manager, parent);
}

// Chooses the source by its form: a numeric id means a resource, text that starts with '<' is the
// layout itself, and other text names a file.
bool CLayoutBuilder::LoadSource(CUIStringOrId source, const wchar_t* resourceType)
{
    // Cleared first, because an error left from an earlier load would hide the document's own
    // error in the getters.
    loadErrorMessage_.Clear();
    loadErrorLocation_.Clear();
    // The id travels in the pointer value, so it must be turned back into a number and never read
    // as text.
    if (source.IsId()) {
        return LoadResource(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(source.GetValue())), resourceType);
    }
    const wchar_t* text = source.GetValue();
    if (text == nullptr || *text == L'\0') {
        SetLoadError(L"no layout named", L"");
        return false;
    }
    if (*text == L'<') {
        return document_.Load(text);
    }
    DWORD size = 0;
    const std::unique_ptr<BYTE[]> bytes(CUIManager::ReadResourceFile(text, &size));
    if (!bytes) {
        SetLoadError(L"layout file not found or unreadable", text);
        return false;
    }
    return document_.LoadFromMemory(bytes.get(), size, XmlEncoding::Utf8);
}

bool CLayoutBuilder::LoadResource(UINT id, const wchar_t* resourceType)
{
    wchar_t location[16] = {};
    // The decimal id serves as the error location; 16 characters hold the ten digits of the
    // largest 32-bit id.
    std::swprintf(location, 16, L"%u", id);
    const HMODULE module = CUIManager::ResourceModule();
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), resourceType);
    if (found == nullptr) {
        SetLoadError(L"layout resource not found", location);
        return false;
    }
    const HGLOBAL loaded = ::LoadResource(module, found);
    const BYTE* bytes = loaded != nullptr ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (bytes == nullptr) {
        SetLoadError(L"layout resource unreadable", location);
        return false;
    }
    const bool parsed = document_.LoadFromMemory(bytes, ::SizeofResource(module, found), XmlEncoding::Utf8);
    ::FreeResource(loaded);
    // Remembered for ParseInclude, which then reads include sources as resource ids of this type
    // instead of file names.
    resourceType_ = resourceType;
    return parsed;
}

void CLayoutBuilder::SetLoadError(const wchar_t* message, const wchar_t* location)
{
    loadErrorMessage_ = message;
    loadErrorLocation_ = location;
}

// Also runs for included documents, so an include can add its own resources and, if its root is
// Window, set attributes of the host window.
CControlUI* CLayoutBuilder::CreateFromDocument(IDialogBuilderCallback* callback, CUIManager* manager,
                                               CControlUI* parent)
{
    callback_ = callback;
    const CXmlElement root = document_.Root();
    if (!root.IsValid()) {
        return nullptr;
    }
    if (manager != nullptr) {
        // Must come before ParseChildren: a class default registered later would miss the controls
        // already configured.
        FillManagerResources(root, manager);
        if (NameIs(root.Name(), L"Window") && manager->HostWindow() != nullptr) {
            for (int i = 0; i < root.AttributeCount(); ++i) {
                manager->SetWindowAttribute(root.AttributeName(i), root.AttributeValue(i));
            }
        }
    }
    return ParseChildren(root, parent, manager);
}

void CLayoutBuilder::FillManagerResources(const CXmlElement& root, CUIManager* manager)
{
    for (CXmlElement child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        const wchar_t* name = child.Name();
        if (NameIs(name, L"Image")) {
            const ImageElement image = ReadImageElement(child);
            if (!image.name.IsEmptyText()) {
                // A missing resource type is passed as null, not as empty text.
                manager->AddImage(image.name.GetData(),
                                  image.resourceType.IsEmptyText() ? nullptr : image.resourceType.GetData(),
                                  image.mask, false, image.shared, false, 0);
            }
        } else if (NameIs(name, L"Font")) {
            const FontElement font = ReadFontElement(child);
            // Both an id and a name are needed; a font written without an id keeps -1 and is
            // dropped.
            if (font.id >= 0 && !font.name.IsEmptyText()) {
                manager->RegisterFont(font.id, font.name.GetData(), font.size, font.bold, font.underline,
                                      font.italic, font.shared);
                if (font.makeDefault) {
                    manager->ChangeDefaultFont(font.name.GetData(), font.size, font.bold, font.underline,
                                               font.italic, font.shared);
                }
            }
        } else if (NameIs(name, L"Default")) {
            const DefaultElement entry = ReadDefaultElement(child);
            if (!entry.name.IsEmptyText()) {
                manager->SetClassAttributeList(entry.name.GetData(), entry.value.GetData(), entry.shared);
            }
        }
    }
}

// Makes the controls for one level and returns the first. Each control's children are built before
// it joins its parent, and its attributes are applied after that. Tree nodes and included controls
// never become the answer. A null from a nested call is not passed on, so trouble inside one
// element does not stop its siblings.
CControlUI* CLayoutBuilder::ParseChildren(const CXmlElement& element, CControlUI* parent, CUIManager* manager)
{
    CControlUI* answer = nullptr;
    IContainerUI* container = nullptr;
    for (CXmlElement child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        const wchar_t* tag = child.Name();
        if (IsResourceElement(tag)) {
            continue;
        }
        if (NameIs(tag, L"Include")) {
            // An Include without attributes has no source and is passed over.
            if (child.HasAttributes()) {
                ParseInclude(child, parent, manager);
            }
            continue;
        }
        if (NameIs(tag, L"TreeNode")) {
            // A misplaced node ends this whole level, while a skipped one costs only itself and
            // its subtree.
            if (ParseTreeNode(child, parent, manager) == TreeNodePlacement::Misplaced) {
                return nullptr;
            }
            continue;
        }
        CControlUI* control = CreateControlFor(tag);
        // An unknown tag drops its whole subtree, because its children are not visited.
        if (control == nullptr) {
            continue;
        }
        if (child.HasChildren()) {
            ParseChildren(child, control, manager);
        }
        if (parent != nullptr) {
            // A cover is handed over separately and does not join the child list, so it works even
            // for a parent that has no child container.
            if (IsCover(child)) {
                parent->SetCoverControl(control);
            } else {
                // Looked up once, when the first ordinary child needs it, and reused for the
                // siblings.
                if (container == nullptr) {
                    container = ChildContainerOf(parent);
                }
                // The parent cannot hold children, so the rest of this level is given up; siblings
                // would fail the same way.
                if (container == nullptr) {
                    control->Dispose();
                    return nullptr;
                }
                // A refused control still belongs to this method and must be disposed of, together
                // with the children built into it.
                if (!container->AppendChild(control)) {
                    control->Dispose();
                    continue;
                }
            }
        }
        ConfigureControl(control, child, manager);
        if (answer == nullptr) {
            answer = control;
        } else if (parent == nullptr) {
            // Nothing holds a second top-level control: it would only leak.
            control->Dispose();
        }
    }
    return answer;
}

// A tree node joins its parent before its own children are built, so that
// they are adopted into a tree that already knows their parent.
CLayoutBuilder::TreeNodePlacement CLayoutBuilder::ParseTreeNode(const CXmlElement& element, CControlUI* parent,
                                                               CUIManager* manager)
{
    // Goes straight to the registered creators and does not ask the window callback. When none of
    // them makes a tree node, the element and its subtree are skipped.
    CControlUI* node = CreateRegisteredControl(L"TreeNode");
    if (node == nullptr) {
        return TreeNodePlacement::Skipped;
    }
    // The parent decides the order. Under another node, the new node is appended first and then
    // configured and filled. Under a tree view, it is configured and filled first and appended at
    // the end.
    const bool underNode = parent != nullptr && parent->LookupInterface(L"TreeNode") != nullptr;
    if (underNode && !ContainerOf(parent)->AppendChild(node)) {
        node->Dispose();
        return TreeNodePlacement::Skipped;
    }
    ConfigureControl(node, element, manager);
    if (element.HasChildren()) {
        ParseChildren(element, node, manager);
    }
    if (underNode) {
        return TreeNodePlacement::Placed;
    }
    // Neither a node nor a tree view: the finished node has nowhere to go, so it is disposed of
    // and the caller stops its level.
    if (parent == nullptr || parent->LookupInterface(L"TreeView") == nullptr) {
        node->Dispose();
        return TreeNodePlacement::Misplaced;
    }
    if (!ContainerOf(parent)->AppendChild(node)) {
        node->Dispose();
        return TreeNodePlacement::Skipped;
    }
    return TreeNodePlacement::Placed;
}

// Null when the control is not a container. The control itself must not be null.
IContainerUI* CLayoutBuilder::ContainerOf(CControlUI* control)
{
    return static_cast<IContainerUI*>(control->LookupInterface(L"IContainer"));
}

// Controls written under a tree node go into the node's own row.
IContainerUI* CLayoutBuilder::ChildContainerOf(CControlUI* parent)
{
    if (parent->LookupInterface(L"TreeNode") != nullptr) {
        return static_cast<IContainerUI*>(parent->LookupInterface(L"TreeNodeRow"));
    }
    return ContainerOf(parent);
}

void CLayoutBuilder::ParseInclude(const CXmlElement& element, CControlUI* parent, CUIManager* manager)
{
    const wchar_t* countText = FindAttribute(element, L"count");
    // No count means one copy. Text that is not a number parses as 0 and includes nothing.
    const int count = countText != nullptr ? ParseDecimal(countText) : 1;
    const wchar_t* source = FindAttribute(element, L"source");
    if (source == nullptr || count <= 0) {
        return;
    }
    // Stops a layout that includes itself, directly or through others, from recursing without end.
    if (includeDepth_ >= kMaxIncludeDepth) {
        SetLoadError(L"includes nested too deeply", source);
        return;
    }
    // Every repetition loads and builds the source afresh, so count="3" gives three independent
    // sets of controls under the same parent.
    for (int i = 0; i < count; ++i) {
        CLayoutBuilder nested(includeDepth_ + 1);
        CControlUI* included = nullptr;
        if (resourceType_ != nullptr) {
            // Inside a resource layout, source="102" means resource 102 of the same type.
            included = nested.Create(CUIStringOrId(static_cast<unsigned>(ParseDecimal(source))), resourceType_,
                                     callback_, manager, parent);
        } else {
            included = nested.Create(CUIStringOrId(source), nullptr, callback_, manager, parent);
        }
        // Passes the failure up one level, so the outermost builder can report it. Building goes
        // on, so a returned control does not prove that every include loaded; a later failure
        // replaces an earlier one.
        if (!nested.loadErrorMessage_.IsEmptyText()) {
            SetLoadError(nested.loadErrorMessage_.GetData(), nested.loadErrorLocation_.GetData());
        }
        if (included != nullptr && parent == nullptr) {
            // Without a parent nothing would hold the included controls.
            included->Dispose();
        }
    }
}

// The window callback comes last and sees only tags that neither the table nor a creator could
// make.
CControlUI* CLayoutBuilder::CreateControlFor(const wchar_t* tag)
{
    CControlUI* control = CreateRegisteredControl(tag);
    if (control == nullptr && callback_ != nullptr) {
        control = callback_->CreateControl(tag);
    }
    return control;
}

// The manager is attached only while attributes are applied, so that they can reach it, and is
// detached again at the end. Class defaults go first and the element's own attributes second: if a
// Button default and the element both set the same attribute, the element's value is applied last.
void CLayoutBuilder::ConfigureControl(CControlUI* control, const CXmlElement& element, CUIManager* manager)
{
    if (manager != nullptr) {
        control->AttachManager(manager, nullptr, false);
        // Looked up by the tag as written in the layout, not by the control's class.
        const wchar_t* defaults = manager->ClassAttributeList(element.Name());
        if (defaults != nullptr) {
            control->ApplyAttributeString(defaults);
        }
    }
    for (int i = 0; i < element.AttributeCount(); ++i) {
        control->ApplyAttribute(element.AttributeName(i), element.AttributeValue(i));
    }
    if (manager != nullptr) {
        control->AttachManager(nullptr, nullptr, false);
    }
}

// A load error comes first, since the document then holds nothing about the failed source.
void CLayoutBuilder::ErrorMessage(wchar_t* buffer, int max) const
{
    if (!loadErrorMessage_.IsEmptyText()) {
        CopyText(buffer, max, loadErrorMessage_.GetData());
        return;
    }
    document_.ErrorMessage(buffer, max);
}

void CLayoutBuilder::ErrorLocation(wchar_t* buffer, int max) const
{
    // Tests the message rather than the location, because a load error may have an empty location,
    // as when no layout was named.
    if (!loadErrorMessage_.IsEmptyText()) {
        CopyText(buffer, max, loadErrorLocation_.GetData());
        return;
    }
    document_.ErrorLocation(buffer, max);
}

}  // namespace SkinUI
