#pragma once

#include <cstdint>

namespace SkinUI {

class CXmlDocument;

// A light handle on one element of a CXmlDocument. Attributes are located in
// the document's text on first use; at most kMaxAttributes are visible.
class CXmlElement {
public:
    static constexpr int kMaxAttributes = 64;

    CXmlElement() = default;  // the invalid element
    CXmlElement(const CXmlDocument* document, uint32_t index);

    bool IsValid() const;
    // The empty text for the invalid element.
    const wchar_t* Name() const;
    CXmlElement FirstChild() const;
    CXmlElement NextSibling() const;
    bool HasChildren() const;

    bool HasAttributes() const;
    int AttributeCount() const;
    // The empty text for an index outside 0 .. AttributeCount() - 1.
    const wchar_t* AttributeName(int index) const;
    const wchar_t* AttributeValue(int index) const;
    // Copies the value of the first attribute named exactly `name` into a
    // buffer of `max` characters, cut and always terminated.
    bool GetAttributeValue(const wchar_t* name, wchar_t* buffer, int max) const;

private:
    struct AttributeOffsets {
        uint32_t nameOffset;
        uint32_t valueOffset;
    };

    void MapAttributes() const;
    const wchar_t* TextAt(uint32_t offset) const;

    uint32_t index_ = 0;
    mutable int attributeCount_ = 0;
    mutable AttributeOffsets attributes_[kMaxAttributes] = {};
    const CXmlDocument* document_ = nullptr;
};

}  // namespace SkinUI
