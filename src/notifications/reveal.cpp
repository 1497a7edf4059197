/*
 * Restores and focuses the main window, then runs a script in its page, ignoring the result of
 * each step.
 */
#include "notifications/reveal.hpp"

#include <string>

namespace tovin_desktop::notifications {

void reveal_main_window_for_notification(RevealTask task) {
    std::optional<framework::Window> window = task.app.get_window(kMainWindowLabel);
    if (!window) {
        return;
    }
    (void)window->unminimize();
    (void)window->set_focus();
    (void)window->eval(std::string(kNotificationOpenScript));
}

}  // namespace tovin_desktop::notifications
