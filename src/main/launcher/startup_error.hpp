// Showing a start-up failure on the loading page.
#pragma once

#include <chrono>
#include <string_view>

#include "framework/window.hpp"

namespace tovin_desktop {

// Start-up worker: waits `pause` (the whole of it, even when a signal
// interrupts the sleep), then puts `text` into the loading page's status line.
void show_startup_error(const framework::Window& loading, std::string_view text,
                        std::chrono::milliseconds pause);

}  // namespace tovin_desktop
