// Formatted text against plain DrawTextW of the same words, in the same run:
// lines per second of each and their ratio.
// Usage: markup_text_bench [lines]   (default 20000)
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tools/bench/bench_clock.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 40;

// Both texts of a sample must hold the same words, plain being markup with its tags taken out,
// because the ratio compares the two speeds directly. The style goes to both drawing calls.
struct Sample {
    const char* name;
    const wchar_t* markup;
    const wchar_t* plain;
    UINT style;
};

const Sample kSamples[] = {
    {"plain words", L"Download the full installer package now", L"Download the full installer package now",
     DT_SINGLELINE},
    {"styles and colours", L"Download <b>the full</b> installer <c #D3215F>package</c> <u>now</u>",
     L"Download the full installer package now", DT_SINGLELINE},
    {"link and position tags", L"By installing you accept the <a terms>User Agreement</a> <x 4>of Vantor",
     L"By installing you accept the User Agreement of Vantor", DT_SINGLELINE},
    {"wrapped paragraph",
     L"<p 4>By installing you accept the <a terms>User Agreement</a> and the <a privacy>Privacy Policy</a> of "
     L"<b>Vantor</b>, an Android emulator for Windows.</p>",
     L"By installing you accept the User Agreement and the Privacy Policy of Vantor, an Android emulator for "
     L"Windows.",
     DT_WORDBREAK},
};

// Runs draw once untimed, then times the given number of calls and scales to a second: 20000 lines
// in 500 ms give 40000. An elapsed time of zero gives 0 instead of a division by zero.
template <typename Draw>
double LinesPerSecond(int lines, Draw draw)
{
    draw();  // warm the font cache
    const double start = benchNowMs();
    for (int i = 0; i < lines; ++i) {
        draw();
    }
    const double elapsed = benchNowMs() - start;
    return elapsed > 0 ? lines * 1000.0 / elapsed : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    HDC dc = CreateCompatibleDC(nullptr);
    DWORD* pixels = nullptr;
    // The picture is 640 x 160, the same area as the rectangle each draw starts with, so the
    // wrapped paragraph has room for several lines.
    HBITMAP bitmap = SkinUI::CUIRender::CreateDib32(dc, kWidth, kHeight * 4, &pixels);
    HGDIOBJ previous = SelectObject(dc, bitmap);

    SkinUI::CUIManager manager;
    // Must come before the loop, since the plain draw fetches this font by id 0.
    manager.RegisterFont(0, L"Tahoma", 14, false, false, false);
    std::printf("%d lines per sample, %d x %d DIB\n", lines, kWidth, kHeight);
    std::printf("%-22s %14s %14s %14s %8s\n", "sample", "markup/s", "measure/s", "DrawTextW/s", "ratio");
    for (const Sample& sample : kSamples) {
        RECT links[4];
        SkinUI::CUIString texts[4];
        const double markup = LinesPerSecond(lines, [&] {
            RECT rect = {0, 0, kWidth, kHeight * 4};
            // The count goes in by address, so every call starts again from 4, the number of slots
            // in links and texts; the rectangle is rebuilt for the same reason.
            int count = 4;
            SkinUI::CUIRender::RenderMarkupText(dc, &manager, rect, sample.markup, 0xFF000000, links, texts, &count,
                                                0, sample.style, false);
        });
        // The same call with DT_CALCRECT added, which asks for the text's size instead of drawing,
        // so its rate can be set beside the drawing rate.
        const double measure = LinesPerSecond(lines, [&] {
            RECT rect = {0, 0, kWidth, kHeight * 4};
            int count = 4;
            SkinUI::CUIRender::RenderMarkupText(dc, &manager, rect, sample.markup, 0xFF000000, links, texts, &count,
                                                0, sample.style | DT_CALCRECT, false);
        });
        const double plain = LinesPerSecond(lines, [&] {
            RECT rect = {0, 0, kWidth, kHeight * 4};
            // Selecting and restoring the font happens in every pass, so its cost is part of the
            // DrawTextW figure.
            HGDIOBJ font = SelectObject(dc, manager.FontById(0));
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, sample.plain, -1, &rect, sample.style | DT_NOPREFIX);
            SelectObject(dc, font);
        });
        // A ratio below 1 means markup is slower: 10000 lines against 40000 prints 0.25.
        std::printf("%-22s %14.0f %14.0f %14.0f %8.2f\n", sample.name, markup, measure, plain,
                    plain > 0 ? markup / plain : 0);
    }
    std::printf("ratio = formatted lines per second / DrawTextW lines per second of the same words\n");

    // GDI will not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
