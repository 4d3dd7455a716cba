// Painting cost of a skinned window and of its image cache, under Wine:
// - a full repaint of a window of 200 controls against the repaint of one
//   control whose colour changed (only its rectangle is painted and copied,
//   so it should cost a small fraction of the full repaint), through WM_PAINT
//   and, without the window system's share, as the tree's painting alone;
// - image lookups that hit the manager's cache against first loads of the
//   same images (decoding, premultiplying and making a DIB each time).
//
// Usage: manager_paint_bench.exe [full-repaints dirty-repaints images lookup-rounds]
//        (default 200 2000 200 50)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tools/bench/bench_clock.h"
#include "ui/core/container/container_ui.h"
#include "ui/core/manager/ui_manager.h"
#include "ui/core/render/ui_render.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 40;
constexpr int kWidth = kColumns * kCellWidth;
constexpr int kHeight = kRows * kCellHeight;
constexpr int kImageSide = 48;

// A PNG of a soft-edged disc in the colour, made with stb_image_write.
std::vector<BYTE> DiscPng(int side, BYTE red, BYTE green, BYTE blue)
{
    std::vector<BYTE> rgba(static_cast<size_t>(side) * side * 4);
    const double centre = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double distance = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            const double edge = centre * centre;
            BYTE* pixel = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = distance < edge * 0.8 ? 255 : (distance < edge ? 128 : 0);
        }
    }
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), side * 4, side, side, 4, &length);
    std::vector<BYTE> bytes(png, png + (png != nullptr ? length : 0));
    STBIW_FREE(png);
    return bytes;
}

void StoreImage(const std::wstring& name, const std::vector<BYTE>& bytes)
{
    SkinUI::CUIManager::StoreSkinFile(name.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* manager = reinterpret_cast<SkinUI::CUIManager*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (manager != nullptr && manager->HandleWindowMessage(message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateBenchWindow(SkinUI::CUIManager& manager)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VantorManagerPaintBench";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"manager paint bench", WS_POPUP, 20, 20, kWidth,
                                  kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    manager.BindWindow(window, L"bench");
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&manager));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A grid of 200 controls, each with a border, a colour and a background
// image over it, like a page of buttons.
std::vector<SkinUI::CControlUI*> BuildTree(SkinUI::CUIManager& manager)
{
    auto* root = new SkinUI::CContainerUI;
    root->ApplyAttribute(L"bkcolor", L"#FF303030");
    std::vector<SkinUI::CControlUI*> controls;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            auto* control = new SkinUI::CControlUI;
            const int left = column * kCellWidth + 2;
            const int top = row * kCellHeight + 2;
            const std::wstring pos = std::to_wstring(left) + L"," + std::to_wstring(top) + L"," +
                                     std::to_wstring(left + kCellWidth - 4) + L"," +
                                     std::to_wstring(top + kCellHeight - 4);
            control->ApplyAttribute(L"float", L"true");
            control->ApplyAttribute(L"pos", pos.c_str());
            control->ApplyAttribute(L"bkimage", L"file='bench/disc.png' corner='6,6,6,6'");
            control->ApplyAttribute(L"bordersize", L"1");
            control->ApplyAttribute(L"bordercolor", L"#FFC0C0C0");
            root->AppendChild(control);
            controls.push_back(control);
        }
    }
    manager.AttachRoot(root);
    return controls;
}

// Repaints now through the window's own WM_PAINT.
void RepaintAll(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

void BenchRepaints(int fullRounds, int dirtyRounds)
{
    SkinUI::CUIManager manager;
    HWND window = CreateBenchWindow(manager);
    if (window == nullptr) {
        std::printf("no window: %lu\n", GetLastError());
        return;
    }
    std::vector<SkinUI::CControlUI*> controls = BuildTree(manager);
    // The first paints lay the tree out and load the image.
    RepaintAll(window);
    RepaintAll(window);
    Pump();

    double start = benchNowMs();
    for (int i = 0; i < fullRounds; ++i) {
        RepaintAll(window);
    }
    GdiFlush();
    const double fullMs = (benchNowMs() - start) / fullRounds;

    start = benchNowMs();
    for (int i = 0; i < dirtyRounds; ++i) {
        SkinUI::CControlUI* control = controls[static_cast<size_t>(i) % controls.size()];
        control->RequestRepaint();
        UpdateWindow(window);
    }
    GdiFlush();
    const double dirtyMs = (benchNowMs() - start) / dirtyRounds;

    // The floor: one WM_PAINT of a single pixel (BeginPaint, the tree walk,
    // the copy to the window and EndPaint, through Wine).
    start = benchNowMs();
    for (int i = 0; i < dirtyRounds; ++i) {
        RECT pixel = {0, 0, 1, 1};
        InvalidateRect(window, &pixel, FALSE);
        UpdateWindow(window);
    }
    GdiFlush();
    const double pixelMs = (benchNowMs() - start) / dirtyRounds;
    // The tree's own painting into an offscreen DIB, without the window
    // system: the whole window against one control's rectangle.
    const RECT client = {0, 0, kWidth, kHeight};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = SkinUI::CUIRender::CreateDib32(dc, kWidth, kHeight, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SkinUI::CControlUI* root = manager.RootControl();
    start = benchNowMs();
    for (int i = 0; i < fullRounds; ++i) {
        root->PaintWithin(dc, client, nullptr);
    }
    GdiFlush();
    const double treeFullMs = (benchNowMs() - start) / fullRounds;
    start = benchNowMs();
    for (int i = 0; i < dirtyRounds; ++i) {
        root->PaintWithin(dc, controls[static_cast<size_t>(i) % controls.size()]->GetBounds(), nullptr);
    }
    GdiFlush();
    const double treeDirtyMs = (benchNowMs() - start) / dirtyRounds;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);

    Pump();
    DestroyWindow(window);

    std::printf("window of %zu controls, %d x %d pixels\n", controls.size(), kWidth, kHeight);
    std::printf("  full repaint         %9.3f ms  (%d rounds)\n", fullMs, fullRounds);
    std::printf("  one dirty control    %9.3f ms  (%d rounds)\n", dirtyMs, dirtyRounds);
    std::printf("  one pixel (floor)    %9.3f ms  (%d rounds)\n", pixelMs, dirtyRounds);
    std::printf("  full / dirty         %9.1f x\n", fullMs / dirtyMs);
    std::printf("tree painting alone, into an offscreen DIB\n");
    std::printf("  whole window         %9.3f ms\n", treeFullMs);
    std::printf("  one control          %9.4f ms\n", treeDirtyMs);
    std::printf("  whole / one          %9.1f x\n", treeFullMs / treeDirtyMs);
}

void BenchImageCache(int images, int rounds)
{
    const std::vector<BYTE> png = DiscPng(kImageSide, 40, 120, 220);
    std::vector<std::wstring> names;
    for (int i = 0; i < images; ++i) {
        names.push_back(L"bench/icon" + std::to_wstring(i) + L".png");
        StoreImage(names.back(), png);
    }
    SkinUI::CUIManager manager;
    double start = benchNowMs();
    for (const std::wstring& name : names) {
        if (manager.LookupImage(name.c_str()) == nullptr) {
            std::printf("image %ls did not load\n", name.c_str());
            return;
        }
    }
    const double firstMs = (benchNowMs() - start) / images;

    start = benchNowMs();
    size_t found = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const std::wstring& name : names) {
            found += manager.LookupImage(name.c_str()) != nullptr ? 1 : 0;
        }
    }
    const double hitMs = (benchNowMs() - start) / (static_cast<double>(rounds) * images);
    std::printf("image cache, %d PNG images of %d x %d pixels\n", images, kImageSide, kImageSide);
    std::printf("  first load           %9.4f ms\n", firstMs);
    std::printf("  cache hit            %9.5f ms  (%zu lookups)\n", hitMs, found);
    std::printf("  first load / hit     %9.0f x\n", firstMs / hitMs);
    manager.RemoveAllImages();
}

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    SkinUI::CUIManager::SetModuleInstance(GetModuleHandleW(nullptr));
    StoreImage(L"bench/disc.png", DiscPng(kImageSide, 200, 80, 40));
    BenchRepaints(Argument(argc, argv, 1, 200), Argument(argc, argv, 2, 2000));
    BenchImageCache(Argument(argc, argv, 3, 200), Argument(argc, argv, 4, 50));
    return 0;
}
