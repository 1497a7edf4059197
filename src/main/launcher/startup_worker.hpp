// The start-up worker: brings the product's Python side up and replaces the
// loading window by the workbench.
#pragma once

#include "framework/app.hpp"
#include "framework/window.hpp"
#include "main/launcher/startup_timings.hpp"

namespace tovin_desktop {

// Body of the detached start-up worker thread; owns its arguments. Resolves
// the data folder, makes sure the local service answers, starts the web
// gateway and its watcher, stores the gateway and opens the workbench. Runs
// once; every failure ends it with one text on the loading page (shown after
// timings.error_pause), and the application stays open.
void start_backend_and_open_main(framework::AppHandle app, framework::Window loading, bool demo,
                                 StartupTimings timings = {});

}  // namespace tovin_desktop
