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

struct Sample {
    double buildMs;
    double parseMs;
    double allocateMs;
};

// The same number of plain controls made with new and configured with one
// attribute each, without any markup: how much of the building is the cost
// of creating controls on this heap at all.
double AllocateControls(int count)
{
    std::vector<SkinUI::CControlUI*> controls;
    controls.reserve(static_cast<size_t>(count));
    const double start = benchNowMs();
    for (int i = 0; i < count; ++i) {
        controls.push_back(new SkinUI::CControlUI());
        controls.back()->ApplyAttribute(L"width", L"40");
    }
    const double elapsed = benchNowMs() - start;
    for (SkinUI::CControlUI* control : controls) {
        control->Dispose();
    }
    return elapsed;
}

Sample MeasureOnce(const std::wstring& markup, int count)
{
    SkinUI::CUIManager manager;
    double start = benchNowMs();
    SkinUI::CLayoutBuilder builder;
    SkinUI::CControlUI* root = builder.Create(SkinUI::CUIStringOrId(markup.c_str()), nullptr, nullptr, &manager, nullptr);
    const double buildMs = benchNowMs() - start;
    if (root == nullptr) {
        std::fprintf(stderr, "the layout did not build\n");
        std::exit(1);
    }
    root->Dispose();

    start = benchNowMs();
    SkinUI::CXmlDocument document;
    int attributes = 0;
    const int elements = document.Load(markup.c_str()) ? CountTree(document.Root(), attributes) : 0;
    const double parseMs = benchNowMs() - start;
    if (elements == 0 || attributes == 0) {
        std::fprintf(stderr, "the markup did not parse\n");
        std::exit(1);
    }
    return {buildMs, parseMs, AllocateControls(count)};
}

double Minimum(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchRoundsAndCounts args = benchParseRoundsAndCounts(argc, argv, 20, {100, 500, 1000});
    std::vector<std::wstring> markups;
    for (int count : args.counts) {
        markups.push_back(MakeMarkup(count));
    }
    // All rounds of one size before the next: freeing a large tree leaves the
    // heap slower for whatever comes after it, which would charge the small
    // sizes with the large ones' cost. The best round is the figure, the
    // median shows the load from other programs on the machine.
    std::vector<std::vector<double>> builds(markups.size());
    std::vector<std::vector<double>> parses(markups.size());
    std::vector<std::vector<double>> allocations(markups.size());
    for (size_t i = 0; i < markups.size(); ++i) {
        for (int r = 0; r < args.rounds; ++r) {
            const Sample sample = MeasureOnce(markups[i], args.counts[i]);
            builds[i].push_back(sample.buildMs);
            allocations[i].push_back(sample.allocateMs);
            parses[i].push_back(sample.parseMs);
        }
    }
    std::printf("Layout building from markup: best and median of %d rounds\n", args.rounds);
    std::printf("%8s %10s %10s %10s %12s %12s %14s %20s\n", "controls", "build ms", "(median)", "parse ms",
                "new only ms", "build/parse", "us per control", "per control vs first");
    double firstPerControl = 0;
    for (size_t i = 0; i < markups.size(); ++i) {
        const int count = args.counts[i];
        const double build = Minimum(builds[i]);
        const double parse = Minimum(parses[i]);
        const double perControl = build * 1000.0 / count;
        if (firstPerControl == 0) {
            firstPerControl = perControl;
        }
        std::printf("%8d %10.3f %10.3f %10.3f %12.3f %12.2f %14.2f %20.2f\n", count, build, Median(builds[i]), parse,
                    Minimum(allocations[i]), build / parse, perControl, perControl / firstPerControl);
    }
    std::printf("(a linear build keeps the last column near 1.0)\n");
    return 0;
}
