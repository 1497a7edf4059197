/*
 * Runs the start-up steps in a fixed order on one thread: data folder, local service, web gateway,
 * workbench. A failed service or gateway step returns early, so the workbench opens only with a
 * parsed address.
 */
#include "main/launcher/startup_worker.hpp"

#include "main/launcher/data_dir.hpp"
#include "main/launcher/local_service.hpp"
#include "main/launcher/startup_error.hpp"
#include "main/launcher/web_gateway.hpp"
#include "main/shell/main_window.hpp"

namespace tovin_desktop {

void start_backend_and_open_main(framework::AppHandle app, framework::Window loading, bool demo,
                                 StartupTimings timings) {
    const std::string data_dir = resolve_data_dir(demo);
    if (auto ready = ensure_local_service(data_dir, demo, timings); !ready) {
        show_startup_error(loading, ready.error(), timings.error_pause);
        return;
    }
    auto address = start_gateway_and_watcher(app, demo);
    if (!address) {
        // No text means the failure has already gone to standard error, so the loading page stays
        // as it is.
        if (address.error().status_text) {
            show_startup_error(loading, *address.error().status_text, timings.error_pause);
        }
        return;
    }
    // From here on failures show at once; open_workbench does that itself.
    open_workbench(app, loading, *address, demo);
}

}  // namespace tovin_desktop
