// Bringing the workbench forward after a click on one of its notifications.
#pragma once

#include <string_view>

#include "framework/app.hpp"

namespace tovin_desktop::notifications {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kNotificationOpenScript =
    "window.dispatchEvent(new Event('tovin-notification-open'))";

// One per accepted click; owns its own clone of the application handle.
struct RevealTask {
    framework::AppHandle app;
};

// Main thread. Unminimizes and focuses "main" and tells its page with the DOM
// event, each step whatever the previous one answered; without a window
// "main" it does nothing and the target waits for the page's next take.
void reveal_main_window_for_notification(RevealTask task);

}  // namespace tovin_desktop::notifications
