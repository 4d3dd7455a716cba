#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "downloader/app/msg/message_box.h"
#include "downloader/app/msg/message_box_button.h"

namespace msg {

// One-line message boxes. Each shows nothing while a box with the same
// content is open.

// The icon image of an icon type: 0, 1 and 2 the notice icon, 3 the success
// icon, anything else none.
std::wstring iconImageForType(int type);

void showNoticeBox(HWND owner, const MessageBoxButton& button, std::wstring iconImage, std::wstring title,
                   std::wstring content);
void showNoticeBox(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content);

// The close button ends the program's message loop.
void showNoticeBoxQuitOnClose(HWND owner, const MessageBoxButton& button, std::wstring iconImage, std::wstring title,
                              std::wstring content);
void showNoticeBoxQuitOnClose(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content);

void showChoiceBox(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second, std::wstring iconImage,
                   std::wstring title, std::wstring content);
void showChoiceBox(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second, std::wstring title,
                   std::wstring content);

void showChoiceBoxQuitOnClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                              std::wstring iconImage, std::wstring title, std::wstring content);
void showChoiceBoxQuitOnClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                              std::wstring title, std::wstring content);

void showChoiceBoxWithClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                            std::wstring iconImage, std::wstring title, std::wstring content,
                            const std::function<void()>& onClose);
void showChoiceBoxWithClose(HWND owner, const MessageBoxButton& first, const MessageBoxButton& second,
                            std::wstring title, std::wstring content, const std::function<void()>& onClose);

// The box with the no-more-prompt option and the link button, for the caller
// to configure further; null when a box with the content is open.
IMessageBox* showPromptBox(HWND owner, const MessageBoxButton& button, std::wstring title, std::wstring content);

}  // namespace msg
