/*
 * Renders the elements as text by a depth-first walk, moving the parser's single cursor in and out
 * in step with the recursion.
 */
#include "tests/utility/support/xml_walk.h"

namespace testing_support {

namespace {

void describeCurrent(const utility::CXmlParser& parser, size_t depth, std::wstring& out)
{
    out.append(depth * 2, L' ');
    out += parser.getTagName();
    for (int index = 0;; ++index) {
        const std::wstring name = parser.getAttribName(index);
        if (name.empty()) {
            break;
        }
        // An element String at depth 1 with id 5 and text Hi becomes "  String id=[5] {Hi}".
        out += L" " + name + L"=[" + parser.getAttrib(name) + L"]";
    }
    out += L" {" + parser.getData() + L"}\n";
}

void walkLevel(utility::CXmlParser& parser, size_t depth, std::wstring& out)
{
    while (parser.findElem()) {
        describeCurrent(parser, depth, out);
        const std::wstring name = parser.getTagName();
        if (!parser.intoElem()) {
            out += L"! intoElem refused\n";
            // Ends this level only; the levels above still try to step out and carry on.
            return;
        }
        walkLevel(parser, depth + 1, out);
        // Comparing names catches a cursor that came back to a differently named element.
        if (!parser.outOfElem() || parser.getTagName() != name) {
            out += L"! outOfElem did not return to " + name + L"\n";
            return;
        }
    }
}

}  // namespace

std::wstring walkAllElements(utility::CXmlParser& parser)
{
    std::wstring out;
    walkLevel(parser, 0, out);
    return out;
}

}  // namespace testing_support
