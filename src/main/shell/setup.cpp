/*
 * Does the start-up work that belongs to the main thread and leaves the rest to a worker. The
 * delegate goes in first, then the loading window is built, and only with that window in hand does
 * the worker start, since it takes the window over.
 */
#include "main/shell/setup.hpp"

#include <cstddef>

#include "framework/fatal.hpp"
#include "main/launcher/startup_worker.hpp"
#include "main/shell/loading_window.hpp"
#include "notifications/delegate.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace tovin_desktop {

namespace {
constexpr std::size_t kStartupWorkerStack = std::size_t{2} << 20;  // 2 MiB
}

framework::Result<void> setup_app(bool demo, const framework::AppHandle& app) {
    notifications::install_notification_delegate(app);

    auto loading = open_loading_window(app, demo);
    if (!loading) {
        return std::unexpected(std::move(loading.error()));
    }

    // The worker owns its handle clone and the loading window from here on;
    // nobody joins it.
    auto started = platform::spawn_detached_thread(
        kStartupWorkerStack, [app = framework::AppHandle(app), loading = *std::move(loading),
                              demo]() { start_backend_and_open_main(app, loading, demo); });
    // Without the worker, nothing would carry start-up past the loading window.
    if (!started) {
        framework::fatal("failed to spawn thread", started.error().text());
    }
    return {};
}

}  // namespace tovin_desktop
