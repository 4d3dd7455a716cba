/*
 * Damages a good layout at random thousands of times and checks that each result either loads into
 * a consistent tree or is refused with a known message. RunMutations mutates the bytes, loads them
 * from guarded memory, writes a loaded tree back as markup with Serialize and loads that again;
 * both trees must give the same dump. The parameterised test repeats this for each encoding and
 * adds up the counts in one Outcome. The random numbers start from a fixed seed, so a reported
 * mutation number can be reproduced.
 */
#include "ui/core/markup/xml_document.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/core/support/guarded_bytes.h"
#include "tests/ui/core/support/markup_dump.h"

namespace {

using SkinUI::CXmlDocument;
using SkinUI::CXmlElement;
using SkinUI::XmlEncoding;
using testing_support::DumpDocument;
using testing_support::ErrorMessageOf;
using testing_support::GuardedBytes;
using testing_support::Utf16Bytes;
using testing_support::Utf8Bytes;

// std::mt19937 gives the same sequence everywhere for a given seed. The code takes remainders of
// its output instead of using the standard distributions, whose results may differ between
// libraries. Changing the seed, the layout or the order of the random calls changes which input a
// mutation number stands for.
constexpr unsigned kSeed = 20261212;
constexpr int kMutations = 3000;

const std::wstring kLayout =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<Window size=\"420,300\" caption=\"0,0,0,32\" roundcorner=\"4,4\">\r\n"
    L"  <Font id=\"0\" name=\"Microsoft YaHei UI\" size=\"12\" default=\"true\"/>\r\n"
    L"  <!-- body -->\r\n"
    L"  <VerticalLayout name=\"root\" bkcolor=\"#FF20203A\" inset=\"1,1,1,1\">\r\n"
    L"    <Label text=\"\x5B89\x88C5 &amp; &lt;go&gt;\" textcolor=\"#FFFFFFFF\"/>\r\n"
    L"    <Button name=\"ok\" text=\"OK\" normalimage=\"file='btn.png' corner='4,4,4,4'\"></Button>\r\n"
    L"  </VerticalLayout>\r\n"
    L"</Window>\r\n";

// The message for too deep nesting is not listed: the layout is three levels deep, and at most
// four insertions of up to 24 bytes cannot bring it near 257.
const std::set<std::wstring> kParseErrors = {
    L"Expected start tag",           L"Error parsing element name",
    L"Expected start-tag closing",   L"Expected end-tag start",
    L"Unmatched closing tag",        L"Error while parsing attributes",
    L"Expected attribute value",     L"Error while parsing attribute string",
};

// Bytes that matter to the syntax, so mutations hit the parser's decisions.
const char kSyntaxBytes[] = {'<', '>', '"', '\'', '/', '=', '&', ';', '!', '?', '-', ' ', '\0', '\xFF', '\xFE'};

// Works on its own copy and applies one to four edits: overwrite, insert, erase, duplicate a
// piece, or cut off the end.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    const int operations = 1 + static_cast<int>(random() % 4);
    // The test for empty bytes must come first in each round, since an erase or a cut at position
    // 0 can leave nothing, and a remainder by size zero is undefined.
    for (int i = 0; i < operations && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (random() % 6) {
        case 0:
            bytes[at] = static_cast<char>(random() & 0xFF);
            break;
        case 1:
            bytes[at] = kSyntaxBytes[random() % sizeof(kSyntaxBytes)];
            break;
        case 2:
            bytes.insert(at, 1, kSyntaxBytes[random() % sizeof(kSyntaxBytes)]);
            break;
        case 3:
            bytes.erase(at, 1 + random() % 16);
            break;
        case 4:
            // The copied piece comes from a position chosen apart from the target. substr shortens
            // a length that runs past the end, as erase does above, so neither needs a range
            // check.
            bytes.insert(at, bytes.substr(random() % bytes.size(), 1 + random() % 24));
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

// Escapes just the two characters that would change a quoted value on reading: '&' could start an
// entity and '"' would end the value. A value holding the undecoded text &euro; is written as
// &amp;euro; and reads back as &euro;.
std::wstring Escaped(const wchar_t* value)
{
    std::wstring out;
    for (; *value != L'\0'; ++value) {
        switch (*value) {
        case L'&': out += L"&amp;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += *value; break;
        }
    }
    return out;
}

// Writes the tree back as markup; false when a name could not be written back.
bool Serialize(const CXmlElement& first, std::wstring& out)
{
    for (CXmlElement element = first; element.IsValid(); element = element.NextSibling()) {
        // An element with an empty name would be written as <>, which cannot be read back as the
        // same element, so the whole tree is given up.
        if (element.Name()[0] == L'\0') {
            return false;
        }
        out += L'<';
        out += element.Name();
        for (int i = 0; i < element.AttributeCount(); ++i) {
            out += std::wstring(L" ") + element.AttributeName(i) + L"=\"" + Escaped(element.AttributeValue(i)) + L"\"";
        }
        out += L'>';
        // Children are handled by recursion and siblings by the loop, so the stack grows with the
        // depth of the tree and not with its width. A failure below is passed up at once.
        if (!Serialize(element.FirstChild(), out)) {
            return false;
        }
        out += std::wstring(L"</") + element.Name() + L">";
    }
    return true;
}

// Totals for one test run; they are added up over all layouts of that run, not reset for each.
struct Outcome {
    int loaded = 0;
    int refused = 0;
};

// A mutated layout either loads, and then its tree reads back the same after
// a round trip through markup, or fails with one of the parser's messages.
// Any read past the input or write into it faults (GuardedBytes).
void RunMutations(const std::string& original, XmlEncoding encoding, Outcome& outcome)
{
    // Seeded anew in each call, so the mutations of one layout do not depend on the layouts run
    // before it.
    std::mt19937 random(kSeed);
    for (int i = 0; i < kMutations; ++i) {
        const std::string bytes = Mutate(original, random);
        const GuardedBytes guarded(bytes);
        CXmlDocument document;
        if (!document.LoadFromMemory(guarded.data(), guarded.size(), encoding)) {
            ++outcome.refused;
            const std::wstring message = ErrorMessageOf(document);
            // An empty message is allowed because a load can be refused without a parse error, for
            // example when a mutation destroys the UTF-16 mark.
            EXPECT_TRUE(message.empty() || kParseErrors.count(message) == 1) << "mutation " << i;
            continue;
        }
        ++outcome.loaded;
        const std::wstring dump = DumpDocument(document);
        std::wstring markup;
        // Such a tree still counts as loaded; it only skips the round trip.
        if (!Serialize(document.Root(), markup)) {
            continue;
        }
        CXmlDocument again;
        // The second load takes wide text whatever the first encoding was. A fatal failure leaves
        // only this function, so the caller goes on with its next layout.
        ASSERT_TRUE(again.Load(markup.c_str())) << "mutation " << i;
        EXPECT_EQ(DumpDocument(again), dump) << "mutation " << i;
    }
}

// The name becomes the last part of the test name, so it must be unique and made of characters
// that GoogleTest accepts there.
struct MutationRun {
    const char* name;
    XmlEncoding encoding;
    std::vector<std::string> layouts;
};

class XmlMutation : public ::testing::TestWithParam<MutationRun> {};

TEST_P(XmlMutation, MutatedLayoutsLoadOrFailCleanly)
{
    Outcome outcome;
    for (const std::string& layout : GetParam().layouts) {
        RunMutations(layout, GetParam().encoding, outcome);
    }
    // The run must exercise both sides, or it proves nothing.
    EXPECT_GT(outcome.loaded, 0);
    EXPECT_GT(outcome.refused, 0);
}

// The UTF-16 run has two layouts, one for each byte order, and so tries 6,000 mutations where the
// others try 3,000.
INSTANTIATE_TEST_SUITE_P(
    Encodings, XmlMutation,
    ::testing::Values(MutationRun{"Utf8", XmlEncoding::Utf8, {Utf8Bytes(kLayout, true)}},
                      MutationRun{"Utf16", XmlEncoding::Utf16, {Utf16Bytes(kLayout, false), Utf16Bytes(kLayout, true)}},
                      // The UTF-8 bytes read in the ANSI code page: other characters, same syntax.
                      MutationRun{"Ansi", XmlEncoding::Ansi, {Utf8Bytes(kLayout, false)}}),
    [](const ::testing::TestParamInfo<MutationRun>& info) { return std::string(info.param.name); });

}  // namespace
