// How long the start-up worker waits, and how often it looks.
#pragma once

#include <chrono>

namespace tovin_desktop {

struct StartupTimings {
    // From the start of the local service until the worker gives up on it.
    std::chrono::milliseconds service_deadline{60000};
    // Between two looks at the service's socket.
    std::chrono::milliseconds poll_interval{200};
    // Before a start-up failure is shown, so the loading page does not flicker.
    std::chrono::milliseconds error_pause{300};
};

}  // namespace tovin_desktop
