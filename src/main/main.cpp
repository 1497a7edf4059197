// Program entry: demo flag, builder, manifest, application, event loop.
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "framework/app.hpp"
#include "framework/fatal.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "main/shell/demo_flag.hpp"
#include "main/shell/gateway.hpp"
#include "main/shell/setup.hpp"
#include "manifest/context.hpp"
#include "notifications/dispatcher.hpp"
#include "notifications/pending_target.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace {

constexpr std::size_t kManifestStack = std::size_t{8} << 20;  // 8 MiB
constexpr const char* kManifestThreadName = "context-builder";

// Produces the manifest on a thread of its own with a large stack. The thread
// reports its own failure; main then adds one line and gives up.
framework::AppContext produce_manifest() {
    auto assets = manifest::build_asset_table();
    std::optional<framework::AppContext> context;
    auto thread = platform::spawn_thread(
        // main only waits while the thread runs, so both may be taken by reference.
        kManifestStack, kManifestThreadName, [&context, &assets] {
            try {
                context.emplace(manifest::context_thread_main(std::move(assets)));
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "thread '%s' failed:\n%s\n", kManifestThreadName,
                             failure.what());
            }
        });
    if (!thread) {
        framework::fatal("unable to create thread with 8MiB stack", thread.error().text());
    }
    thread->join();
    if (!context) {
        framework::fatal("the generated application context failed during its creation");
    }
    return std::move(*context);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tovin_desktop;
    const auto arguments = argument_list(argc, argv);
    const bool demo = demo_flag(arguments);

    framework::Builder builder;
    builder.manage<Gateway>()
        .manage<notifications::PendingTarget>()
        .invoke_handler(notifications::invoke_handler)
        .setup([demo](const framework::AppHandle& app) { return setup_app(demo, app); });

    auto app = builder.build(produce_manifest(), framework::gtk::create_backend());
    if (!app) {
        framework::fatal("无法创建 Tovin 窗口", app.error().debug());
    }
    app->run(stop_gateway_on_exit);
}
