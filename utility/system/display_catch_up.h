#pragma once

namespace utility::usystem {

// Hands what this thread has asked of the window system so far (hidden
// windows, drawing) to the display now, without dispatching any message. Used
// after hiding the windows at the user's quit, before work that keeps the
// process alive: without it the windows could stay on screen until the thread
// next waits for messages, which a quitting thread may not do for seconds.
void letDisplayCatchUp();

}  // namespace utility::usystem
