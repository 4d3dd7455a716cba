/*
 * Keeps the open boxes' texts in one set, whose insert and erase results tell whether a text was
 * already there.
 */
#include "downloader/app/msg/box_registry.h"

#include <set>

namespace msg {
namespace {

std::set<std::wstring>& openBoxTexts()
{
    static std::set<std::wstring> texts;
    return texts;
}

}  // namespace

bool registerBoxText(const std::wstring& text) { return openBoxTexts().insert(text).second; }

bool unregisterBoxText(const std::wstring& text) { return openBoxTexts().erase(text) > 0; }

}  // namespace msg
