// XML reading speed of wide start tags: one element carrying N attributes
// against N elements carrying one attribute each (the same amount of text,
// give or take the tag names), both read into a tree through
// CXmlTree::loadFromString in one run. Reading a start tag should cost the
// same whichever way the attributes are spread, so the ratio should stay
// near 1 however large N grows.
//
// Usage: xml_attributes_bench.exe [rounds N...]   (default 3 1000 10000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "utility/xml/xml_node.h"
#include "utility/xml/xml_tree.h"
#include "tools/bench/bench_args.h"
#include "tools/bench/bench_clock.h"

namespace {

std::wstring attribute(int i)
{
    return L" name" + std::to_wstring(i) + L"=\"value &amp; " + std::to_wstring(i) + L"\"";
}

std::wstring oneWideTag(int count)
{
    std::wstring text = L"<root>\r\n<String";
    for (int i = 0; i < count; ++i) {
        text += attribute(i);
    }
    return text + L">text</String>\r\n</root>";
}

std::wstring manyElements(int count)
{
    std::wstring text = L"<root>\r\n";
    for (int i = 0; i < count; ++i) {
        text += L"<String" + attribute(i) + L">text</String>\r\n";
    }
    return text + L"</root>";
}

// Best time of `rounds` loads; negative when a load fails or reads wrong.
double bestLoadMs(const std::wstring& document, int rounds, bool (*check)(const utility::CXmlNode&, int), int count)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        utility::CXmlTree tree;
        const double start = benchNowMs();
        const bool loaded = tree.loadFromString(document);
        const double elapsed = benchNowMs() - start;
        if (!loaded || tree.getRoot() == nullptr || !check(*tree.getRoot(), count)) {
            return -1;
        }
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

bool wideTagReadRight(const utility::CXmlNode& root, int count)
{
    const utility::CXmlNode* child = root.getChild(0);
    return root.getChildCount() == 1 && child != nullptr &&
           static_cast<int>(child->getAttributes().size()) == count &&
           child->getAttributes().back().second == L"value & " + std::to_wstring(count - 1);
}

bool elementsReadRight(const utility::CXmlNode& root, int count)
{
    const utility::CXmlNode* last = root.getChild(count - 1);
    return root.getChildCount() == count && last != nullptr &&
           last->getAttribute(L"name" + std::to_wstring(count - 1)) == L"value & " + std::to_wstring(count - 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchRoundsAndCounts args = benchParseRoundsAndCounts(argc, argv, 3, {1000, 10000});
    const int rounds = args.rounds;
    const std::vector<int>& counts = args.counts;
    std::printf("CXmlTree::loadFromString, best of %d rounds\n", rounds);
    std::printf("%8s %12s %14s %14s %8s\n", "N", "text (KB)", "1 tag x N (ms)", "N tags x 1 (ms)", "ratio");
    bool allRight = true;
    for (int count : counts) {
        const std::wstring wide = oneWideTag(count);
        const std::wstring many = manyElements(count);
        const double wideMs = bestLoadMs(wide, rounds, wideTagReadRight, count);
        const double manyMs = bestLoadMs(many, rounds, elementsReadRight, count);
        if (wideMs < 0 || manyMs < 0) {
            std::printf("%8d  a document was refused or read wrong\n", count);
            allRight = false;
            continue;
        }
        std::printf("%8d %12.1f %14.2f %14.2f %8.2f\n", count, wide.size() * 2 / 1024.0, wideMs, manyMs,
                    manyMs > 0 ? wideMs / manyMs : 0.0);
    }
    return allRight ? 0 : 1;
}
