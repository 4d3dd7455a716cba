// List speed: filling a list with N text rows (a header of four columns, the
// cells from a text source) and scrolling it from top to bottom a page at a
// time, painting each page, for N from 1,000 to 10,000. The reference in the
// same run is a plain vertical layout of N fixed-height controls filled and
// scrolled the same way. Both should grow about linearly: the time per row
// should stay about the same as N grows.
//
// Usage: list_bench.exe [rounds N...]   (default 3 1000 3000 10000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/bench/bench_args.h"
#include "tools/bench/bench_clock.h"
#include "ui/controls/list/list_header_item_ui.h"
#include "ui/controls/list/list_text_element_ui.h"
#include "ui/controls/list/list_ui.h"
#include "ui/core/layout/vertical_layout_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace {

constexpr RECT kBounds = {0, 0, 600, 400};

class Cells : public SkinUI::IListTextSourceUI {
public:
    const wchar_t* GetItemText(SkinUI::CControlUI*, int item, int column) override
    {
        text_ = L"row " + std::to_wstring(item) + L" cell " + std::to_wstring(column);
        return text_.c_str();
    }

private:
    std::wstring text_;
};

// A hidden window whose manager holds the control under test, and a 32-bit
// picture to paint into.
class Stage {
public:
    Stage()
    {
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kBounds.right, kBounds.bottom, nullptr, nullptr,
                                  nullptr, nullptr);
        manager_.BindWindow(window_, L"bench");
        dc_ = CreateCompatibleDC(nullptr);
        DWORD* pixels = nullptr;
        bitmap_ = SkinUI::CUIRender::CreateDib32(dc_, kBounds.right, kBounds.bottom, &pixels);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Stage()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DestroyWindow(window_);  // the manager disposes its root with the window
    }
    SkinUI::CUIManager& manager() { return manager_; }
    HDC dc() const { return dc_; }

private:
    HWND window_ = nullptr;
    SkinUI::CUIManager manager_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

struct Figures {
    double fillMs = 0;
    double scrollMs = 0;
    int pages = 0;
    bool reachedEnd = false;
};

// Attaches the control, lays it out and then scrolls it a page at a time to
// the bottom, painting every page.
template <typename Control>
void ScrollToBottom(Stage& stage, Control* control, Figures& figures)
{
    const double start = benchNowMs();
    control->SetScrollOffset(SIZE{0, 0});
    for (int page = 0; page < 100000; ++page) {
        control->PaintWithin(stage.dc(), kBounds, nullptr);
        ++figures.pages;
        if (control->GetScrollOffset().cy >= control->GetScrollExtent().cy) {
            figures.reachedEnd = true;
            break;
        }
        control->ScrollPageDown();
    }
    figures.scrollMs = benchNowMs() - start;
}

Figures RunList(int count)
{
    Stage stage;
    Cells cells;
    Figures figures;
    const double start = benchNowMs();
    auto* list = new SkinUI::CListUI;
    list->ApplyAttributeString(L"vscrollbar=\"true\" itemheight=\"24\" itemaltbk=\"true\" itembkcolor=\"#FF202028\" "
                               L"itemhlinesize=\"1\" itemvlinesize=\"1\"");
    for (int width : {80, 220, 140, 120}) {
        auto* caption = new SkinUI::CListHeaderItemUI;
        caption->SetFixedCx(width);
        list->AppendChild(caption);
    }
    list->SetTextSource(&cells);
    for (int i = 0; i < count; ++i) {
        list->AppendChild(new SkinUI::CListTextElementUI);
    }
    stage.manager().AttachRoot(list);
    list->SetBounds(kBounds, false);
    figures.fillMs = benchNowMs() - start;
    ScrollToBottom(stage, list, figures);
    list->SetTextSource(nullptr);
    return figures;
}

Figures RunReference(int count)
{
    Stage stage;
    Figures figures;
    const double start = benchNowMs();
    auto* layout = new SkinUI::CVerticalLayoutUI;
    layout->ApplyAttributeString(L"vscrollbar=\"true\" childpadding=\"1\"");
    for (int i = 0; i < count; ++i) {
        auto* row = new SkinUI::CControlUI;
        row->ApplyAttributeString(L"height=\"24\" bkcolor=\"#FF202028\"");
        layout->AppendChild(row);
    }
    stage.manager().AttachRoot(layout);
    layout->SetBounds(kBounds, false);
    figures.fillMs = benchNowMs() - start;
    ScrollToBottom(stage, layout, figures);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchRoundsAndCounts args = benchParseRoundsAndCounts(argc, argv, 3, {1000, 3000, 10000});
    std::printf("Fill a list of N text rows and scroll it to the bottom a page at a time (painting every page),\n"
                "best of %d runs; reference: a vertical layout of N plain rows\n",
                args.rounds);
    std::printf("%6s %6s %10s %10s %10s %10s %10s %10s %12s\n", "N", "pages", "fill ms", "scroll ms", "us/row",
                "ref fill", "ref scroll", "x ref", "per row/1st");
    bool allRight = true;
    double firstPerRow = -1;
    for (int count : args.counts) {
        Figures best;
        Figures reference;
        for (int round = 0; round < args.rounds; ++round) {
            const Figures list = RunList(count);
            const Figures plain = RunReference(count);
            allRight = allRight && list.reachedEnd && plain.reachedEnd;
            if (round == 0 || list.fillMs + list.scrollMs < best.fillMs + best.scrollMs) {
                best = list;
            }
            if (round == 0 || plain.fillMs + plain.scrollMs < reference.fillMs + reference.scrollMs) {
                reference = plain;
            }
        }
        const double total = best.fillMs + best.scrollMs;
        const double perRow = total * 1000 / count;
        if (firstPerRow < 0) {
            firstPerRow = perRow;
        }
        const double referenceTotal = reference.fillMs + reference.scrollMs;
        std::printf("%6d %6d %10.1f %10.1f %10.2f %10.1f %10.1f %10.2f %12.2f\n", count, best.pages, best.fillMs,
                    best.scrollMs, perRow, reference.fillMs, reference.scrollMs,
                    referenceTotal > 0 ? total / referenceTotal : 0.0, perRow / firstPerRow);
    }
    if (!allRight) {
        std::printf("a run did not reach the bottom: the figures mean nothing\n");
    }
    return allRight ? 0 : 1;
}
