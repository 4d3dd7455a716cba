/*
 * Holds the text, element table and last error of a parsed layout. Load and LoadFromMemory both
 * bring their input to one UTF-16 string and hand it to LoadText, which runs the parse on it. A
 * failed load drops text and table, but the error buffers survive so that the caller can still
 * read them.
 */
#include "ui/core/markup/xml_document.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace SkinUI {

namespace {

// Copies at most max - 1 characters and always terminates.
void CopyTerminated(wchar_t* buffer, int max, const wchar_t* text)
{
    if (buffer == nullptr || max <= 0) {
        return;
    }
    // One place is reserved for the terminator: a max of 100 copies up to 99 characters, a max of
    // 1 gives the empty text.
    const size_t count = wcsnlen(text, static_cast<size_t>(max) - 1);
    std::wmemcpy(buffer, text, count);
    buffer[count] = L'\0';
}

}  // namespace

CXmlDocument::CXmlDocument(const wchar_t* text)
{
    if (text != nullptr) {
        Load(text);
    }
}

bool CXmlDocument::Load(const wchar_t* text)
{
    Release();
    if (text == nullptr) {
        return false;
    }
    try {
        return LoadText(std::wstring(text));
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
}

bool CXmlDocument::LoadFromMemory(const BYTE* bytes, DWORD length, XmlEncoding encoding)
{
    Release();
    try {
        std::wstring text;
        if (!DecodeLayoutBytes(bytes, length, encoding, text)) {
            return false;
        }
        return LoadText(std::move(text));
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
}

bool CXmlDocument::LoadText(std::wstring&& text)
{
    // The text must be in its final place before Parse, which writes into it and sets end_ to
    // point into it.
    text_ = std::move(text);
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

void CXmlDocument::Release()
{
    // Swapping with empty temporaries gives the memory back, which clear() would not do.
    std::wstring().swap(text_);
    std::vector<ElementRecord>().swap(elements_);
    end_ = nullptr;
}

CXmlElement CXmlDocument::Root() const
{
    // A text holding only comments parses successfully but leaves just the placeholder, hence no
    // root.
    if (elements_.size() < 2) {
        return CXmlElement();
    }
    return CXmlElement(this, 1);
}

void CXmlDocument::ErrorMessage(wchar_t* buffer, int max) const
{
    CopyTerminated(buffer, max, errorMessage_);
}

void CXmlDocument::ErrorLocation(wchar_t* buffer, int max) const
{
    CopyTerminated(buffer, max, errorLocation_);
}

bool CXmlDocument::SetError(const wchar_t* message, const wchar_t* location)
{
    CopyTerminated(errorMessage_, kErrorMessageSize, message);
    errorLocation_[0] = L'\0';
    // Copied out because a failed load frees the text. A location at the end leaves the excerpt
    // empty.
    if (location != nullptr && location < end_) {
        const size_t count = std::min<size_t>(static_cast<size_t>(end_ - location),
                                              kErrorLocationSize - 1);
        // The excerpt also stops at a terminator the parse has already written.
        const size_t length = wcsnlen(location, count);
        std::wmemcpy(errorLocation_, location, length);
        errorLocation_[length] = L'\0';
    }
    return false;
}

uint32_t CXmlDocument::OffsetOf(const wchar_t* position) const
{
    // Fits in 32 bits because Parse refuses longer texts first.
    return static_cast<uint32_t>(position - text_.data());
}

// The table grows by half its size plus 500 records at a time.
uint32_t CXmlDocument::AppendElement(uint32_t nameOffset, uint32_t parent)
{
    if (elements_.size() == elements_.capacity()) {
        // Capacity goes from 0 to 500, then to 1250. Growing moves the records, so hold indices
        // across this call, not references.
        elements_.reserve(elements_.capacity() + elements_.capacity() / 2 + 500);
    }
    elements_.push_back(ElementRecord{nameOffset, 0, 0, parent, 0});
    return static_cast<uint32_t>(elements_.size() - 1);
}

}  // namespace SkinUI
