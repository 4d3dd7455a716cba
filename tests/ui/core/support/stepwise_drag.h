#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "support/test_host_window.h"

namespace testing_support {

// A drag with the left button on a TestHostWindow, one xdotool run per step:
// each step waits until the window has taken it in before the next is sent.
// A single run of all the steps leaves their spacing to the X server, and
// under load the window can see two moves as one, or the release before the
// last move. The X server keeps the button down between runs; the destructor
// lets it go if the test ends halfway.
class StepwiseDrag {
public:
    explicit StepwiseDrag(TestHostWindow& host);
    ~StepwiseDrag();
    StepwiseDrag(const StepwiseDrag&) = delete;
    StepwiseDrag& operator=(const StepwiseDrag&) = delete;

    // Moves the pointer to a client point and waits until the window's
    // manager has seen a move there.
    bool MoveTo(int x, int y);
    // Presses the button where the pointer is and waits until `seen` holds.
    bool Press(const std::function<bool()>& seen);
    // Lets the button go and waits until `seen` holds.
    bool Release(const std::function<bool()>& seen);

private:
    bool Run(const std::string& xdotoolArguments);
    std::string ScreenPoint(int x, int y) const;

    TestHostWindow& host_;
    bool pressed_ = false;
};

}  // namespace testing_support
