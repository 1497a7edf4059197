/*
 * Gives shell tests a temporary home and an application that runs in the background on a recording
 * backend. The home is created during static initialisation, and later calls return the same path.
 * The constructor prepares the backend, builds the application, then starts it with
 * stop_gateway_on_exit as its event callback.
 */
#include "shell_fixture.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/recording/test_context.hpp"
#include "main/shell/gateway.hpp"
#include "manifest/asset_table.hpp"
#include "manifest/context.hpp"
#include "notifications/pending_target.hpp"

namespace tovin_desktop::testing {

std::filesystem::path temp_home() {
    static const std::filesystem::path home = [] {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tovin-shell-home-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::abort();
        }
        std::filesystem::path path(made);
        setenv("HOME", made, 1);
        setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
        return path;
    }();
    return home;
}

namespace {
// Runs before any test, so nothing reads the real user's defaults.
const std::filesystem::path kHome = temp_home();
}  // namespace

RecordedApp::RecordedApp(
    framework::SetupHook hook, Manifest manifest,
    const std::function<void(framework::recording::RecordingBackend&)>& prepare) {
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    ui_ = backend.get();
    // Injected failures must be in place before the backend is moved into the build, since setup
    // may open windows as soon as the application runs.
    if (prepare) {
        prepare(*backend);
    }
    framework::Builder builder;
    builder.manage<Gateway>()
        .manage<notifications::PendingTarget>()
        .invoke_handler([](framework::Invoke&& call) {
            call.resolver.resolve(nullptr);
            return true;
        })
        .setup(std::move(hook));
    auto context = manifest == Manifest::Application
                       ? manifest::build_context(manifest::build_asset_table())
                       : framework::recording::make_test_context();
    auto app = builder.build(std::move(context), std::move(backend));
    // A constructor has no result to return, so the failure is reported before the process stops.
    if (!app) {
        ADD_FAILURE() << "build failed: " << app.error().message;
        std::abort();
    }
    run_.emplace(std::move(*app), stop_gateway_on_exit);
}

}  // namespace tovin_desktop::testing
