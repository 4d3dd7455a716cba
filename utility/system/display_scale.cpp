#include "utility/system/display_scale.h"

#include "utility/system/module_function.h"
#include "utility/system/system_library.h"
#include "utility/scoped_resource.h"

namespace utility::usystem {

namespace {

// Screens lower than full HD are never scaled, whatever their dpi.
constexpr int kFirstScaledScreenHeight = 1080;
// 2.0 needs the room of a 1440-line screen; smaller ones stop at 1.5.
constexpr int kFirstDoubleScaleScreenHeight = 1440;
constexpr float kDefaultDpi = 96.0f;

// GetDpiForMonitor's MDT_EFFECTIVE_DPI; the headers hide it below Windows 8.1.
constexpr int kEffectiveDpi = 0;

}  // namespace

void getMonitorDpi(HWND window, UINT& dpiX, UINT& dpiY)
{
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const ScopedModule shcore = loadSystemLibrary(L"shcore.dll");
    const auto getDpiForMonitor =
        findModuleFunction<GetDpiForMonitorFunction>(shcore.get(), "GetDpiForMonitor");
    if (getDpiForMonitor == nullptr) {
        return;
    }
    UINT x = 0;
    UINT y = 0;
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y))) {
        dpiX = x;
        dpiY = y;
    }
}

float dpiScaleFor(int screenHeight, UINT dpiX)
{
    if (screenHeight < kFirstScaledScreenHeight) {
        return 1.0f;
    }
    const float ratio = static_cast<float>(dpiX) / kDefaultDpi;
    if (ratio > 1.5f) {
        return screenHeight < kFirstDoubleScaleScreenHeight ? 1.5f : 2.0f;
    }
    if (ratio > 1.0f) {
        return 1.5f;
    }
    return 1.0f;
}

float getDpiScale(HWND window)
{
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (screenHeight < kFirstScaledScreenHeight) {
        return 1.0f;  // no need to load Shcore
    }
    UINT dpiX = 0;
    UINT dpiY = 0;
    getMonitorDpi(window, dpiX, dpiY);
    return dpiScaleFor(screenHeight, dpiX);
}

}  // namespace utility::usystem
