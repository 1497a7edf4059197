// The bridge inside a running application over the recording backend, wired
// the way the program entry and the setup step wire it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/recording/background_run.hpp"
#include "framework/recording/recording_backend.hpp"

namespace notification_tests {

enum class MainWindow { Open, Absent };

struct RunningApp {
    framework::recording::RecordingBackend* ui = nullptr;  // owned by the application
    std::unique_ptr<framework::recording::BackgroundRun> run;

    // A page call from `window`, as the page's promise settles.
    framework::recording::PageReply page_call(const std::string& window, const std::string& command,
                                              nlohmann::json body = nlohmann::json::object());

    // The window work done in "main" so far: unminimize, focus and scripts, in order.
    std::vector<std::string> main_window_work() const;
};

// Setup installs the delegate, opens "loading" and, when asked, "main", and
// grants both windows the five commands.
RunningApp start_app(MainWindow main);

}  // namespace notification_tests
