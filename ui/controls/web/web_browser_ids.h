#pragma once

#include <windows.h>

namespace SkinUI {
namespace web_browser_ids {

// The platform's web browser control.
constexpr CLSID kWebBrowserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The browser's outgoing event interface, DWebBrowserEvents2.
constexpr IID kWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// The command group the browser's script-error question comes in.
constexpr GUID kDocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

// DWebBrowserEvents2 members the control answers.
constexpr DISPID kStatusTextChange = 102;
constexpr DISPID kCommandStateChange = 105;
constexpr DISPID kBeforeNavigate2 = 250;
constexpr DISPID kNavigateComplete2 = 252;
constexpr DISPID kDocumentComplete = 259;
constexpr DISPID kNavigateError = 271;
constexpr DISPID kNewWindow3 = 273;

constexpr DWORD kShowScriptError = 40;
constexpr LCID kScriptErrorLocale = 0x0800;

}  // namespace web_browser_ids
}  // namespace SkinUI
