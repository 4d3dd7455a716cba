/*
 * Reads elements straight from the record table and the terminated text that the parse left
 * behind. Child and sibling steps follow record indices, while attributes are found by scanning
 * the text between an element's name and its data. The offsets found are cached in the handle, so
 * copies made after the scan carry them along. Returned pointers lead into the document's buffer.
 */
#include "ui/core/markup/xml_element.h"

#include <cwchar>

#include "ui/core/markup/xml_document.h"

namespace SkinUI {

CXmlElement::CXmlElement(const CXmlDocument* document, uint32_t index)
    : index_(index), document_(document)
{
}

bool CXmlElement::IsValid() const
{
    // Tests the pointer alone, so it cannot tell that the document was released or reloaded.
    return document_ != nullptr;
}

const wchar_t* CXmlElement::TextAt(uint32_t offset) const
{
    return document_->text_.data() + offset;
}

const wchar_t* CXmlElement::Name() const
{
    if (!IsValid()) {
        return L"";
    }
    return TextAt(document_->elements_[index_].nameOffset);
}

CXmlElement CXmlElement::FirstChild() const
{
    // Index 0 is the placeholder record and never a real child, so it can mean "none".
    if (!IsValid() || document_->elements_[index_].firstChild == 0) {
        return CXmlElement();
    }
    return CXmlElement(document_, document_->elements_[index_].firstChild);
}

CXmlElement CXmlElement::NextSibling() const
{
    if (!IsValid() || document_->elements_[index_].nextSibling == 0) {
        return CXmlElement();
    }
    return CXmlElement(document_, document_->elements_[index_].nextSibling);
}

bool CXmlElement::HasChildren() const
{
    return IsValid() && document_->elements_[index_].firstChild != 0;
}

bool CXmlElement::HasAttributes() const
{
    return AttributeCount() > 0;
}

int CXmlElement::AttributeCount() const
{
    // Zero also means "not scanned yet", so an element without attributes is scanned again on each
    // call.
    if (attributeCount_ == 0) {
        MapAttributes();
    }
    return attributeCount_;
}

const wchar_t* CXmlElement::AttributeName(int index) const
{
    // AttributeCount must run before the table is read, since it is what fills attributes_.
    if (index < 0 || index >= AttributeCount()) {
        return L"";
    }
    return TextAt(attributes_[index].nameOffset);
}

const wchar_t* CXmlElement::AttributeValue(int index) const
{
    if (index < 0 || index >= AttributeCount()) {
        return L"";
    }
    return TextAt(attributes_[index].valueOffset);
}

bool CXmlElement::GetAttributeValue(const wchar_t* name, wchar_t* buffer, int max) const
{
    if (name == nullptr) {
        return false;
    }
    const int count = AttributeCount();
    for (int i = 0; i < count; ++i) {
        if (std::wcscmp(TextAt(attributes_[i].nameOffset), name) != 0) {
            continue;
        }
        // With a null buffer or no room the result is still true, so the call can serve as a test
        // for presence. A max of 4 cuts "12345" to "123".
        if (buffer != nullptr && max > 0) {
            const wchar_t* value = TextAt(attributes_[i].valueOffset);
            const size_t length = wcsnlen(value, static_cast<size_t>(max) - 1);
            std::wmemcpy(buffer, value, length);
            buffer[length] = L'\0';
        }
        return true;
    }
    return false;
}

// Between the element's name and its data the parse left, for each
// attribute: blanks, the name, its terminator, blanks (the former '='), the
// opening quote and the value with its terminator. The scan never passes the
// data offset.
void CXmlElement::MapAttributes() const
{
    attributeCount_ = 0;
    if (!IsValid()) {
        return;
    }
    const auto& record = document_->elements_[index_];
    const wchar_t* position = TextAt(record.nameOffset);
    const wchar_t* const limit = TextAt(record.dataOffset);
    auto stepPastTerminator = [&]() {
        while (position < limit && *position != L'\0') {
            ++position;
        }
        if (position < limit) {
            ++position;
        }
    };
    auto skipBlanks = [&]() {
        // Terminators count as blanks too. This carries the scan over the gap and former closing
        // quote behind a value that entities shortened.
        while (position < limit && *position <= L' ') {
            ++position;
        }
    };

    // Skips the element's own name.
    stepPastTerminator();
    while (position < limit && attributeCount_ < kMaxAttributes) {
        skipBlanks();
        if (position >= limit) {
            return;
        }
        const wchar_t* const name = position;
        stepPastTerminator();
        skipBlanks();
        // The tag's own '>' is taken for a name, but nothing follows it before the limit, so the
        // scan ends here without recording it.
        if (position >= limit || *position != L'"') {
            return;
        }
        ++position;
        // For `<a b="1">` this stores offsets 3 and 6, counted from the '<' at 0.
        attributes_[attributeCount_] = {document_->OffsetOf(name), document_->OffsetOf(position)};
        ++attributeCount_;
        stepPastTerminator();
    }
}

}  // namespace SkinUI
