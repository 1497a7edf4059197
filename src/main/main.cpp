// Program entry: demo flag, builder, manifest, application, event loop.
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "framework/app.hpp"
#include "framework/fatal.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "main/shell/application.hpp"
#include "main/shell/demo_flag.hpp"
#include "manifest/context.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace {

constexpr std::size_t kManifestStack = std::size_t{8} << 20;  // 8 MiB
constexpr const char* kManifestThreadName = "context-builder";

// Produces the manifest on a thread of its own with a large stack, and waits
// for it. A failure inside the manifest code that is reported through
// framework::fatal ends the process from that thread (exit code 101); one
// thrown as an exception is reported by the thread, and then main adds its
// own line and gives up.
framework::AppContext produce_manifest() {
    auto assets = manifest::build_asset_table();
    std::optional<framework::AppContext> context;
    // main only waits while the thread runs, so both may be taken by reference.
    auto thread = platform::spawn_thread(kManifestStack, kManifestThreadName, [&context, &assets] {
        try {
            context.emplace(manifest::context_thread_main(std::move(assets)));
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "thread '%s' failed:\n%s\n", kManifestThreadName, failure.what());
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
    const bool demo = tovin_desktop::demo_flag(tovin_desktop::argument_list(argc, argv));

    framework::Builder builder;
    tovin_desktop::configure_builder(builder, demo);
    tovin_desktop::build_and_run(std::move(builder), produce_manifest(),
                                 framework::gtk::create_backend());
}
