// The web gateway as managed application state, and stopping it at exit.
#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "framework/app.hpp"
#include "platform/process/child.hpp"

namespace tovin_desktop {

// Holds the running web gateway once the start-up worker has stored it. The
// held child keeps the gateway's standard input open; its output belongs to
// the output watcher, so the stored handle has no stdout pipe.
struct Gateway {
    static constexpr std::string_view state_name = "tovin_desktop::Gateway";
    std::mutex mutex;
    std::optional<platform::Child> child;
};

// The application's one Gateway; fatal when it was never managed.
Gateway& gateway_state(const framework::AppHandle& app);

// Puts `gateway` in. A child stored earlier is released: its pipes close, but
// it is neither signalled nor waited for.
void store_gateway(const framework::AppHandle& app, platform::Child gateway);

// Run-event callback (main thread). On the exit event only, takes the gateway
// out, kills it unless it was already reaped, closes its input and reaps it.
// Every failure on the way is ignored: nothing may hold off the exit.
void stop_gateway_on_exit(const framework::AppHandle& app, const framework::RunEvent& event);

}  // namespace tovin_desktop
