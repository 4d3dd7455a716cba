// Layout speed: one SetBounds of a container of N children, for the vertical
// layout (half fixed, half flexible children, scrolled by a vertical bar once
// they overflow), the horizontal layout and the tile layout, against the
// plain container (every child over the whole area) as the reference in the
// same run. Each pass is linear in N, so the time per child should stay
// about the same as N grows.
//
// Usage: layout_bench.exe [rounds N...]   (default 50 100 300 1000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/bench/bench_args.h"
#include "tools/bench/bench_clock.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/layout/horizontal_layout_ui.h"
#include "ui/core/layout/tile_layout_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"

namespace {

struct DisposeControl {
    void operator()(SkinUI::CControlUI* control) const { control->Dispose(); }
};
using ControlHolder = std::unique_ptr<SkinUI::CContainerUI, DisposeControl>;

// The children alternate between a fixed size and none (flexible).
void Fill(SkinUI::CContainerUI* container, int count, const wchar_t* fixedAttribute)
{
    for (int i = 0; i < count; ++i) {
        auto* child = new SkinUI::CControlUI;
        if (i % 2 == 0) {
            child->ApplyAttribute(fixedAttribute, L"24");
        }
        child->ApplyAttribute(L"padding", L"2,1,2,1");
        container->AppendChild(child);
    }
}

template <typename Container>
SkinUI::CContainerUI* Make()
{
    return new Container;
}

struct Subject {
    const char* name;
    SkinUI::CContainerUI* (*make)();
    const wchar_t* attributes;
    const wchar_t* fixedAttribute;  // the size along the layout's direction

    SkinUI::CContainerUI* Build(int count) const
    {
        SkinUI::CContainerUI* container = make();
        container->ApplyAttributeString(attributes);
        Fill(container, count, fixedAttribute);
        return container;
    }
};

// Best time of `rounds` layout passes, in milliseconds; the first pass (which
// may show a scroll bar and lay out twice) is not counted.
double BestLayoutMs(SkinUI::CContainerUI* container, int rounds)
{
    const RECT bounds = {0, 0, 640, 480};
    container->SetBounds(bounds, false);
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        const double start = benchNowMs();
        container->SetBounds(bounds, false);
        const double elapsed = benchNowMs() - start;
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

// The last child of a fixed size must have been placed, or the figure means
// nothing.
bool LaidOut(SkinUI::CContainerUI* container)
{
    const int count = container->GetChildCount();
    if (count == 0) {
        return true;
    }
    const RECT& last = container->GetChildAt((count - 1) & ~1)->GetBounds();
    return last.right > last.left && last.bottom > last.top;
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchRoundsAndCounts args = benchParseRoundsAndCounts(argc, argv, 50, {100, 300, 1000});
    const int rounds = args.rounds;
    const Subject subjects[] = {
        {"plain container", Make<SkinUI::CContainerUI>, L"", L"height"},
        {"vertical layout", Make<SkinUI::CVerticalLayoutUI>, L"vscrollbar=\"true\" childpadding=\"3\"", L"height"},
        {"horizontal layout", Make<SkinUI::CHorizontalLayoutUI>, L"hscrollbar=\"true\"", L"width"},
        {"tile layout", Make<SkinUI::CTileLayoutUI>, L"vscrollbar=\"true\" itemsize=\"60,40\"", L"height"},
    };

    std::printf("SetBounds of a container of N children, best of %d passes\n", rounds);
    std::printf("%-18s %6s %10s %10s %10s %18s\n", "", "N", "us", "ns/child", "x plain", "per child vs 1st N");
    bool allRight = true;
    for (const Subject& subject : subjects) {
        double firstPerChild = -1;
        for (int count : args.counts) {
            ControlHolder plain(subjects[0].Build(count));
            ControlHolder container(subject.Build(count));
            const double plainMs = BestLayoutMs(plain.get(), rounds);
            const double ms = BestLayoutMs(container.get(), rounds);
            if (!LaidOut(container.get())) {
                std::printf("%-18s %6d  the children were not laid out\n", subject.name, count);
                allRight = false;
                continue;
            }
            const double perChild = ms * 1e6 / count;
            if (firstPerChild < 0) {
                firstPerChild = perChild;
            }
            // Time per child relative to the smallest N: about 1 for linear growth.
            std::printf("%-18s %6d %10.1f %10.1f %10.2f %18.2f\n", subject.name, count, ms * 1000, perChild,
                        plainMs > 0 ? ms / plainMs : 0.0, perChild / firstPerChild);
        }
    }
    return allRight ? 0 : 1;
}
