// Runs one application on the real GTK backend with a page of the test's own,
// until the page has reported what it saw through the granted "report" command.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"

namespace e2e {

// Every page gets these helpers first: `invoke` (the framework's invoke
// function, looked up at call time) and `report(value)`.
inline constexpr std::string_view kPageHelpers = R"js(
<script>
function invoke(command, args) { return window.__tovinShell.invoke(command, args); }
function report(value) { return invoke('report', { value: value }); }
</script>
)js";

// A page: the helpers, then `body` (markup and scripts).
std::string page(std::string_view body);

struct PageRun {
    // Asset path ("/index.html") to contents. The window opens "index.html".
    std::map<std::string, std::string, std::less<>> files;
    // The application's commands; "report" is always among them.
    std::vector<std::string> commands;
    // Permissions ("allow-<command>") granted to the application's own pages
    // in the window "loading"; "allow-report" always.
    std::vector<std::string> local_permissions;
    // (URL pattern, permission) pairs granted to remote pages in "loading".
    std::vector<std::pair<std::string, std::string>> remote_grants;
    // Commands other than "report"; answers whether it took the call.
    std::function<bool(framework::Invoke&)> handler;
    // Defaults to allowing every address.
    std::function<bool(const url::Url&)> on_navigation;
    // Called on the main thread with each report, before the run ends.
    std::function<void(const framework::AppHandle&, const nlohmann::json&)> on_report;
    // Sees every run event (on the main thread).
    std::function<void(const framework::AppHandle&, const framework::RunEvent&)> on_event;
    // The application's default window icon.
    std::optional<framework::Icon> icon;
    // The run ends (exit code 0) once this many reports came.
    std::size_t expected_reports = 1;
    std::chrono::seconds limit{20};

    std::vector<nlohmann::json> reports;
    bool timed_out = false;

    // Builds the application, opens "loading" (title "Tovin（演示）", 1180 ×
    // 780, minimum 720 × 480, centred) and runs the loop. Answers the exit code.
    int run();
};

}  // namespace e2e
