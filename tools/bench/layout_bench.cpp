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
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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

struct Subject {
    const char* name;
    std::function<SkinUI::CContainerUI*(int)> make;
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
    int rounds = 50;
    std::vector<int> counts;
    if (argc > 1) {
        rounds = std::max(1, std::atoi(argv[1]));
    }
    for (int i = 2; i < argc; ++i) {
        counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty()) {
        counts = {100, 300, 1000};
    }

    const Subject subjects[] = {
        {"plain container", [](int n) {
             auto* c = new SkinUI::CContainerUI;
             Fill(c, n, L"height");
             return c;
         }},
        {"vertical layout", [](int n) {
             auto* c = new SkinUI::CVerticalLayoutUI;
             c->ApplyAttribute(L"vscrollbar", L"true");
             c->ApplyAttribute(L"childpadding", L"3");
             Fill(c, n, L"height");
             return static_cast<SkinUI::CContainerUI*>(c);
         }},
        {"horizontal layout", [](int n) {
             auto* c = new SkinUI::CHorizontalLayoutUI;
             c->ApplyAttribute(L"hscrollbar", L"true");
             Fill(c, n, L"width");
             return static_cast<SkinUI::CContainerUI*>(c);
         }},
        {"tile layout", [](int n) {
             auto* c = new SkinUI::CTileLayoutUI;
             c->ApplyAttribute(L"vscrollbar", L"true");
             c->ApplyAttribute(L"itemsize", L"60,40");
             Fill(c, n, L"height");
             return static_cast<SkinUI::CContainerUI*>(c);
         }},
    };

    std::printf("SetBounds of a container of N children, best of %d passes\n", rounds);
    std::printf("%-18s %6s %10s %12s %14s %16s\n", "", "N", "ms", "ns/child", "x plain", "growth vs first N");
    bool allRight = true;
    for (const Subject& subject : subjects) {
        double firstPerChild = -1;
        for (int count : counts) {
            ControlHolder plain(subjects[0].make(count));
            ControlHolder container(subject.make(count));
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
            std::printf("%-18s %6d %10.3f %12.1f %14.2f %16.2f\n", subject.name, count, ms, perChild,
                        plainMs > 0 ? ms / plainMs : 0.0, perChild / firstPerChild);
        }
    }
    return allRight ? 0 : 1;
}
