#include "support/stepwise_drag.h"

#include "support/unix_command.h"

namespace testing_support {
namespace {

// Generous: under a loaded machine one xdotool start, or one message reaching
// the window, has taken seconds.
constexpr DWORD kStepDeadlineMs = 30000;

}  // namespace

StepwiseDrag::StepwiseDrag(TestHostWindow& host) : host_(host) {}

StepwiseDrag::~StepwiseDrag()
{
    if (pressed_) {
        Run("mouseup 1");
    }
}

bool StepwiseDrag::MoveTo(int x, int y)
{
    // By way of the pixel beside it: a move to where the pointer already is
    // makes no event, and the window would never report it.
    const bool sent = Run("mousemove " + ScreenPoint(x - 1, y) + " mousemove " + ScreenPoint(x, y));
    return sent && host_.PumpUntil(
                       [this, x, y] {
                           const POINT seen = host_.manager().LastMousePoint();
                           return seen.x == x && seen.y == y;
                       },
                       kStepDeadlineMs);
}

bool StepwiseDrag::Press(const std::function<bool()>& seen)
{
    // Counted as down even when the run is not seen to end, so that the
    // destructor still lets it go.
    pressed_ = true;
    return Run("mousedown 1") && host_.PumpUntil(seen, kStepDeadlineMs);
}

bool StepwiseDrag::Release(const std::function<bool()>& seen)
{
    const bool sent = Run("mouseup 1");
    pressed_ = pressed_ && !sent;
    return sent && host_.PumpUntil(seen, kStepDeadlineMs);
}

bool StepwiseDrag::Run(const std::string& xdotoolArguments)
{
    const UnixCommand command("xdotool " + xdotoolArguments);
    return command.Started() && host_.PumpUntil([&command] { return command.Finished(); }, kStepDeadlineMs);
}

std::string StepwiseDrag::ScreenPoint(int x, int y) const
{
    POINT point = {x, y};
    ClientToScreen(host_.hwnd(), &point);
    return std::to_string(point.x) + " " + std::to_string(point.y);
}

}  // namespace testing_support
