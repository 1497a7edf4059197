// The setup step: runs once on the main thread as the event loop starts.
#pragma once

#include "framework/app.hpp"

namespace tovin_desktop {

// Installs the notification delegate, opens window "loading" and starts the
// detached start-up worker. Answers the error of a failed loading-window
// build (then no worker runs); a worker thread that cannot start is fatal.
framework::Result<void> setup_app(bool demo, const framework::AppHandle& app);

}  // namespace tovin_desktop
