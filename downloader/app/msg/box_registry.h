#pragma once

#include <string>

namespace msg {

// The texts of the message boxes that are open, so that one message is never
// shown twice at a time. UI thread only.

// True when the text was not registered and now is.
bool registerBoxText(const std::wstring& text);
// True when the text was registered; it no longer is.
bool unregisterBoxText(const std::wstring& text);

}  // namespace msg
