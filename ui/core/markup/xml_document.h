#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/markup/xml_element.h"
#include "ui/core/markup/xml_encoding.h"

namespace SkinUI {

// One layout document parsed in place: the text is converted to one UTF-16
// buffer, cut up with terminators, and every element is one record of a flat
// table. Names and attribute values are read straight out of the buffer, so
// element handles stay valid only while the document is neither released nor
// reloaded.
//
// The text ends at its first NUL. A document that ends inside an element,
// comment or declaration is an error. Character data keeps its whitespace.
class CXmlDocument {
public:
    explicit CXmlDocument(const wchar_t* text = nullptr);
    ~CXmlDocument() = default;

    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Each load releases what was loaded before; a failed load leaves the
    // document empty with the error kept.
    bool Load(const wchar_t* text);
    bool LoadFromMemory(const BYTE* bytes, DWORD length, XmlEncoding encoding = XmlEncoding::Utf8);
    // Reads the file through CUIManager::ReadResourceFile; a missing file
    // gives false.
    bool LoadFromFile(const wchar_t* fileName, XmlEncoding encoding = XmlEncoding::Utf8);
    void Release();

    // The first top-level element, or the invalid element.
    CXmlElement Root() const;

    // Copy the last error (message, and the text where the parse stopped)
    // into a buffer of `max` characters, always terminated.
    void ErrorMessage(wchar_t* buffer, int max) const;
    void ErrorLocation(wchar_t* buffer, int max) const;

private:
    friend class CXmlElement;

    // Offsets count UTF-16 units from the start of the text; index 0 means
    // "none" (element 0 is a placeholder).
    struct ElementRecord {
        uint32_t nameOffset;
        uint32_t firstChild;
        uint32_t nextSibling;
        uint32_t parent;
        uint32_t dataOffset;
    };
    static_assert(sizeof(ElementRecord) == 20, "element records are 20 bytes");

    static constexpr int kErrorMessageSize = 100;
    static constexpr int kErrorLocationSize = 50;

    bool LoadText(std::wstring&& text);
    bool Parse();
    bool ParseElements(wchar_t*& position, uint32_t parent, uint32_t depth);
    bool ParseClosingTag(wchar_t*& position, const wchar_t* name, size_t nameLength);
    bool SkipMarkupDeclaration(wchar_t*& position);
    bool ParseAttributes(wchar_t*& position);
    bool ParseData(wchar_t*& position, wchar_t*& output, wchar_t terminator);
    bool ParseEntity(wchar_t*& position, wchar_t*& output);
    void SkipWhitespace(wchar_t*& position) const;
    void SkipIdentifier(wchar_t*& position) const;
    bool SetError(const wchar_t* message, const wchar_t* location);
    uint32_t AppendElement(uint32_t nameOffset, uint32_t parent);
    uint32_t OffsetOf(const wchar_t* position) const;

    std::wstring text_;
    const wchar_t* end_ = nullptr;  // the text's first NUL, set by Parse
    std::vector<ElementRecord> elements_;
    wchar_t errorMessage_[kErrorMessageSize] = {};
    wchar_t errorLocation_[kErrorLocationSize] = {};
};

}  // namespace SkinUI
