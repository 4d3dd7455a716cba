#pragma once

#include "ui/core/render/ui_image_record.h"

namespace SkinUI {

// The image setters' common rule: nothing when the string is unchanged and
// its image already loaded; otherwise the record starts afresh with the
// control's no-scale flag and the new string. True when it changed.
bool ReplaceImageRecord(UIImageDrawRecord& record, const wchar_t* image, bool noScale);

}  // namespace SkinUI
