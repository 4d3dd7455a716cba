/*
 * Computes one tick of the install animation from the kept value alone; the caller stores the
 * result.
 */
#include "downloader/app/main/progress/install_animation.h"

#include <algorithm>

namespace progress {

InstallAnimationStep installAnimationStep(int percent, bool fast)
{
    const int shown = std::min(percent, kInstallAnimationCeiling);
    // Fast, 88 is followed by 93, then 94 and so on up to 99.
    const int step = fast && shown < kFastStepLimit ? 5 : 1;
    return {shown, shown + step};
}

}  // namespace progress
