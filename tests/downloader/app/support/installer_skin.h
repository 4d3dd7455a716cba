#pragma once

// The installer's packed skin archive (the one the program embeds), extracted
// into the framework's skin files with its language table in "zh_CN", and the
// standard controls known to the layout builder; once per process.
bool LoadInstallerSkin();
