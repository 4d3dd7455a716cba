/*
 * Restarts an image record for a new string; a repeated string also restarts it while no image is
 * loaded.
 */
#include "ui/controls/common/image_record_update.h"

namespace SkinUI {

bool ReplaceImageRecord(UIImageDrawRecord& record, const wchar_t* image, bool noScale)
{
    if (record.attributeString == image && record.image != nullptr) {
        return false;
    }
    record.Reset();
    record.noScale = noScale;
    record.attributeString = image;
    return true;
}

}  // namespace SkinUI
