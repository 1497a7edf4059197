#include "main/shell/gateway.hpp"

#include <utility>

namespace tovin_desktop {

Gateway& gateway_state(const framework::AppHandle& app) {
    return app.state<Gateway>();
}

void store_gateway(const framework::AppHandle& app, platform::Child gateway) {
    Gateway& state = gateway_state(app);
    std::optional<platform::Child> earlier;
    {
        std::lock_guard lock(state.mutex);
        earlier = std::exchange(state.child, std::move(gateway));
    }
    // `earlier` goes out of scope here: its pipes close, the process runs on.
}

void stop_gateway_on_exit(const framework::AppHandle& app, const framework::RunEvent& event) {
    if (event.kind != framework::RunEventKind::Exit) {
        return;
    }
    Gateway& state = gateway_state(app);
    std::lock_guard lock(state.mutex);
    std::optional<platform::Child> child = std::exchange(state.child, std::nullopt);
    if (!child) {
        return;
    }
    // Once the status is collected the pid may name another process, so a
    // reaped child gets no signal and no wait.
    const bool reaped = child->status().has_value();
    if (!reaped) {
        (void)child->kill();
    }
    child->stdin_pipe.reset();
    if (!reaped) {
        (void)child->wait();  // retries EINTR; any other failure just ends the wait
    }
    child->stdout_pipe.reset();
    child->stderr_pipe.reset();
    child.reset();
}

}  // namespace tovin_desktop
