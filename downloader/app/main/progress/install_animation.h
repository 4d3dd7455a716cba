#pragma once

// The synthetic install progress of page 1: the installer's own progress is
// not shown, so the bar walks on by itself until the install ends.
namespace progress {

// The first value the animation shows.
constexpr int kInstallAnimationStart = 3;
// The fast animation adds 5 per tick below this value, 1 from it on.
constexpr int kFastStepLimit = 90;
// The animation never shows more than this.
constexpr int kInstallAnimationCeiling = 99;

// Periods of the animation's timer: after the engine's package became ready,
// and after a package the window accepted itself.
constexpr unsigned kFastTickMs = 1000;
constexpr unsigned kSlowTickMs = 500;

struct InstallAnimationStep {
    int shown;  // for the bar, and for the label followed by "%"
    int next;   // the value to keep for the next tick
};

// One tick: the kept value clamped to the ceiling is shown; the fast
// animation then adds 5 below kFastStepLimit, else 1; the slow one always 1.
InstallAnimationStep installAnimationStep(int percent, bool fast);

}  // namespace progress
