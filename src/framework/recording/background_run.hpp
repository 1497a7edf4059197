// Runs an application's event loop on a thread of its own, which becomes the
// main thread, so that a test can drive the application from its own thread.
//
//   framework::recording::BackgroundRun run(std::move(app), tovin_desktop::stop_gateway_on_exit);
//   ... drive it through the RecordingBackend ...
//   EXPECT_EQ(run.wait(), 0);  // the loop's exit code
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "framework/app.hpp"

namespace framework::recording {

class BackgroundRun {
  public:
    // Starts app.run_return(...) on a new thread. Every run event is recorded,
    // then handed to `on_event` (on the loop's thread).
    explicit BackgroundRun(App app, RunEventHandler on_event = {});
    // Asks the application to exit with 0 if it still runs, then joins.
    ~BackgroundRun();

    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    AppHandle handle() const { return handle_; }

    // The exit code once run_return has returned within `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::milliseconds{10000});

    // The run events delivered so far, in order.
    std::vector<RunEvent> events() const;
    bool wait_for_event(RunEventKind kind,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});

  private:
    AppHandle handle_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RunEvent> events_;
    std::optional<int> code_;
    std::thread thread_;
};

}  // namespace framework::recording
