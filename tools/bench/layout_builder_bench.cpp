// Layout building speed: the time to turn layout markup of N controls into a
// control tree (CLayoutBuilder::Create with a manager, class defaults and
// attributes applied), against parsing the same markup and visiting every
// element and attribute (CXmlDocument alone) as the reference in the same
// run. Building is linear in N, so the time per control should stay about
// the same as N grows.
//
// Usage: layout_builder_bench.exe [rounds N...]   (default 20 100 500 1000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bench/bench_args.h"
#include "tools/bench/bench_clock.h"
#include "ui/core/builder/layout_builder.h"
#include "ui/core/control/control_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/markup/xml_document.h"

namespace {

// N controls: a vertical layout holding rows of one horizontal layout and
// nine plain controls each, every control with a few attributes, and a class
// default for the plain controls.
std::wstring MakeMarkup(int controls)
{
    std::wstring markup = L"<Window size=\"800,600\">"
                          L"<Default name=\"Control\" value=\"bkcolor=&quot;#FF203040&quot; padding=&quot;1,1,1,1&quot;\"/>"
                          L"<VerticalLayout name=\"root\" inset=\"4,4,4,4\" vscrollbar=\"true\">";
    int made = 1;
    int row = 0;
    while (made < controls) {
        markup += L"<HorizontalLayout height=\"24\" childpadding=\"2\" name=\"row" + std::to_wstring(row++) + L"\">";
        ++made;
        for (int i = 0; i < 9 && made < controls; ++i, ++made) {
            markup += L"<Control name=\"c" + std::to_wstring(made) +
                      L"\" width=\"40\" tooltip=\"cell\" bordersize=\"1\" bordercolor=\"#FF808080\"/>";
        }
        markup += L"</HorizontalLayout>";
    }
    markup += L"</VerticalLayout></Window>";
    return markup;
}

int CountTree(SkinUI::CXmlElement element, int& attributes)
{
    int count = 0;
    for (SkinUI::CXmlElement child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        ++count;
        for (int i = 0; i < child.AttributeCount(); ++i) {
            attributes += child.AttributeValue(i)[0] != 0 ? 1 : 0;
        }
        count += CountTree(child, attributes);
    }
    return count;
}

struct Timing {
    double buildMs;
    double parseMs;
};

Timing Measure(const std::wstring& markup, int rounds)
{
    std::vector<double> builds;
    std::vector<double> parses;
    for (int r = 0; r < rounds; ++r) {
        SkinUI::CUIManager manager;
        double start = benchNowMs();
        SkinUI::CLayoutBuilder builder;
        SkinUI::CControlUI* root =
            builder.Create(SkinUI::CUIStringOrId(markup.c_str()), nullptr, nullptr, &manager, nullptr);
        builds.push_back(benchNowMs() - start);
        if (root == nullptr) {
            std::fprintf(stderr, "the layout did not build\n");
            std::exit(1);
        }
        root->Dispose();

        start = benchNowMs();
        SkinUI::CXmlDocument document;
        int attributes = 0;
        const int elements = document.Load(markup.c_str()) ? CountTree(document.Root(), attributes) : 0;
        parses.push_back(benchNowMs() - start);
        if (elements == 0 || attributes == 0) {
            std::fprintf(stderr, "the markup did not parse\n");
            std::exit(1);
        }
    }
    std::sort(builds.begin(), builds.end());
    std::sort(parses.begin(), parses.end());
    return {builds[builds.size() / 2], parses[parses.size() / 2]};
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchRoundsAndCounts args = benchParseRoundsAndCounts(argc, argv, 20, {100, 500, 1000});
    std::printf("Layout building from markup: median of %d rounds\n", args.rounds);
    std::printf("%8s %12s %12s %14s %16s %18s\n", "controls", "build ms", "parse ms", "build/parse",
                "us per control", "per control vs first");
    double firstPerControl = 0;
    for (int count : args.counts) {
        const Timing timing = Measure(MakeMarkup(count), args.rounds);
        const double perControl = timing.buildMs * 1000.0 / count;
        if (firstPerControl == 0) {
            firstPerControl = perControl;
        }
        std::printf("%8d %12.3f %12.3f %14.2f %16.2f %18.2f\n", count, timing.buildMs, timing.parseMs,
                    timing.buildMs / timing.parseMs, perControl, perControl / firstPerControl);
    }
    std::printf("(a linear build keeps the last column near 1.0)\n");
    return 0;
}
