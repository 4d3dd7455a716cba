/*
 * Turns parsed markup and its errors into strings that a test can compare, and encodes text as
 * UTF-8 or UTF-16 bytes. DumpElements follows siblings in a loop and goes down to children by
 * calling itself, so a tree comes out on one line in the order in which it is walked.
 */
#include "tests/ui/core/support/markup_dump.h"

#include "utility/strings/ustring.h"

namespace testing_support {

std::wstring DumpElements(const SkinUI::CXmlElement& first)
{
    std::wstring out;
    // An invalid handle ends the chain, so starting from one gives an empty string.
    for (SkinUI::CXmlElement element = first; element.IsValid(); element = element.NextSibling()) {
        // Each call has its own out, so the first child in a bracket gets no comma before it.
        if (!out.empty()) {
            out += L',';
        }
        out += element.Name();
        if (element.HasAttributes()) {
            out += L'{';
            for (int i = 0; i < element.AttributeCount(); ++i) {
                // Attributes are parted by semicolons, as a value such as 1,2 may itself hold
                // commas.
                out += i == 0 ? L"" : L";";
                out += element.AttributeName(i);
                out += L'=';
                out += element.AttributeValue(i);
            }
            out += L'}';
        }
        if (element.HasChildren()) {
            out += L'[' + DumpElements(element.FirstChild()) + L']';
        }
    }
    return out;
}

std::wstring DumpDocument(const SkinUI::CXmlDocument& document)
{
    return DumpElements(document.Root());
}

std::wstring ErrorMessageOf(const SkinUI::CXmlDocument& document)
{
    wchar_t buffer[128] = {};
    document.ErrorMessage(buffer, 128);
    return buffer;
}

std::wstring ErrorLocationOf(const SkinUI::CXmlDocument& document)
{
    wchar_t buffer[128] = {};
    document.ErrorLocation(buffer, 128);
    return buffer;
}

std::string Utf8Bytes(const std::wstring& text, bool withMark)
{
    std::string bytes = withMark ? "\xEF\xBB\xBF" : "";
    return bytes + utility::ustring::wideToMultiByte(text.data(), static_cast<int>(text.size()), CP_UTF8);
}

std::string Utf16Bytes(const std::wstring& text, bool bigEndian)
{
    // The byte order mark is written in either form, even for empty text.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        // Shifting makes the result independent of the machine's byte order: 0x20AC gives 20 AC in
        // big-endian form and AC 20 otherwise.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace testing_support
