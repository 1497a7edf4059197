/*
 * Runs an application's loop on a second thread and lets other threads wait for what it has done.
 * The loop thread stores run events and finally the exit code under mutex_, then notifies
 * changed_, on which the two wait methods sleep.
 */
#include "framework/recording/background_run.hpp"

#include <algorithm>
#include <utility>

namespace framework::recording {

BackgroundRun::BackgroundRun(App app, RunEventHandler on_event) : handle_(app.handle()) {
    thread_ = std::thread([this, app = std::move(app), on_event = std::move(on_event)]() mutable {
        const int code =
            app.run_return([this, &on_event](const AppHandle& handle, const RunEvent& event) {
                {
                    // The lock ends before on_event runs, so the handler can call events() without
                    // deadlocking.
                    std::lock_guard lock(mutex_);
                    events_.push_back(event);
                }
                changed_.notify_all();
                if (on_event) {
                    on_event(handle, event);
                }
            });
        {
            std::lock_guard lock(mutex_);
            code_ = code;
        }
        changed_.notify_all();
    });
}

BackgroundRun::~BackgroundRun() {
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        done = code_.has_value();
    }
    if (!done) {
        (void)handle_.exit(0);
    }
    // The thread uses this object's members, so it must have finished before they are destroyed.
    thread_.join();
}

std::optional<int> BackgroundRun::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return code_.has_value(); });
    return code_;
}

std::vector<RunEvent> BackgroundRun::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Searches from the first recorded event, so one delivered before the call counts too.
bool BackgroundRun::wait_for_event(RunEventKind kind, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return std::any_of(events_.begin(), events_.end(),
                           [&](const RunEvent& event) { return event.kind == kind; });
    });
}

}  // namespace framework::recording
