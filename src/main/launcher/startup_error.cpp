#include "main/launcher/startup_error.hpp"

#include <thread>

#include "main/shell/loading_status.hpp"

namespace tovin_desktop {

void show_startup_error(const framework::Window& loading, std::string_view text,
                        std::chrono::milliseconds pause) {
    // sleep_for resumes after an interruption until the time has passed.
    std::this_thread::sleep_for(pause);
    set_loading_status(loading, text);
}

}  // namespace tovin_desktop
