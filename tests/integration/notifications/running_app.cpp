/*
 * Starts a real application on the recording backend and gives tests a handle for making page
 * calls and reading back what the windows did. start_app keeps a raw pointer to the backend, hands
 * ownership to the builder, and runs the application in the background once its setup hook is in
 * place. The hook opens the windows and then grants them the commands. page_call and
 * main_window_work both go through that raw pointer.
 */
#include "running_app.hpp"

#include <cstdlib>

#include "framework/recording/test_context.hpp"
#include "notifications/delegate.hpp"
#include "notifications/dispatcher.hpp"
#include "notifications/pending_target.hpp"

namespace notification_tests {

using framework::recording::EventKind;

namespace {

// One list feeds both the manifest and the granted permissions in start_app, so a command added
// here is declared and allowed together.
const std::initializer_list<std::string_view> kCommands = {
    "notification_status", "notification_request", "notification_post", "notification_take_target",
    "notification_set_preference"};

framework::Result<void> open_window(const framework::AppHandle& app, std::string label) {
    auto window = framework::WebviewWindowBuilder(app, std::move(label),
                                                  framework::WebviewUrl::app("index.html"))
                      .build();
    if (!window) {
        return std::unexpected(window.error());
    }
    return {};
}

}  // namespace

RunningApp start_app(MainWindow main) {
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    RunningApp running;
    // The pointer has to be taken before std::move below leaves backend empty.
    running.ui = backend.get();

    framework::Builder builder;
    builder.manage<tovin_desktop::notifications::PendingTarget>();
    builder.invoke_handler(tovin_desktop::notifications::invoke_handler);
    builder.setup([main](const framework::AppHandle& app) -> framework::Result<void> {
        tovin_desktop::notifications::install_notification_delegate(app);
        if (auto opened = open_window(app, "loading"); !opened) {
            return opened;
        }
        if (main == MainWindow::Open) {
            if (auto opened = open_window(app, "main"); !opened) {
                return opened;
            }
        }
        framework::CapabilityRecord grant;
        grant.identifier = "desktop-notifications";
        grant.local = true;
        grant.windows = {"main", "loading"};
        for (std::string_view command : kCommands) {
            // Permission names use hyphens where commands use underscores: "notification_post"
            // becomes "allow-notification-post".
            std::string permission = "allow-" + std::string(command);
            for (char& c : permission) {
                c = c == '_' ? '-' : c;
            }
            grant.permissions.push_back(permission);
        }
        return app.add_capability(grant);
    });
    auto app = builder.build(
        framework::recording::make_test_context(framework::recording::app_manifest(kCommands)),
        std::move(backend));
    if (!app) {
        std::abort();
    }
    running.run = std::make_unique<framework::recording::BackgroundRun>(std::move(*app));
    // "main" is opened after "loading", so waiting for the last window expected covers both.
    running.ui->wait_for_window(main == MainWindow::Open ? "main" : "loading");
    return running;
}

framework::recording::PageReply RunningApp::page_call(const std::string& window,
                                                      const std::string& command,
                                                      nlohmann::json body) {
    // Blocks until the reply arrives, so successive calls from one test cannot overlap.
    return ui->invoke(window, command, std::move(body)).get();
}

// Events of other windows and other kinds are dropped. An Eval adds the script text itself, so a
// minimized window brought forward might read "unminimize", "focus", then a script.
std::vector<std::string> RunningApp::main_window_work() const {
    std::vector<std::string> work;
    for (const auto& event : ui->events()) {
        if (event.label != "main") {
            continue;
        }
        switch (event.kind) {
            case EventKind::Unminimize:
                work.push_back("unminimize");
                break;
            case EventKind::SetFocus:
                work.push_back("focus");
                break;
            case EventKind::Eval:
                work.push_back(event.script);
                break;
            default:
                break;
        }
    }
    return work;
}

}  // namespace notification_tests
