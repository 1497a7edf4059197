/*
 * Builds a framework application over a recording backend with the bridge's invoke_handler
 * installed, and sets the executable path that NSBundle takes as the main one.
 */
#include "support/test_app.hpp"

#include <cstdlib>

#include "framework/recording/test_context.hpp"
#include "notifications/dispatcher.hpp"
#include "notifications/pending_target.hpp"
#include "platform/foundation/ns_bundle.hpp"

namespace notification_tests {

TestApp build_test_app(Pending pending) {
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    TestApp test;
    // Read before the unique_ptr is moved into build(); the pointer must not be used once the
    // application is gone.
    test.ui = backend.get();
    framework::Builder builder;
    // Leaving the state out lets a test watch a command fail for want of it.
    if (pending == Pending::Managed) {
        builder.manage<tovin_desktop::notifications::PendingTarget>();
    }
    builder.invoke_handler(tovin_desktop::notifications::invoke_handler);
    auto app = builder.build(framework::recording::make_test_context(), std::move(backend));
    if (!app) {
        std::abort();
    }
    test.app.emplace(std::move(*app));
    return test;
}

void use_main_bundle(Bundle bundle) {
    namespace fs = std::filesystem;
    fs::path executable =
        bundle == Bundle::WithIdentifier
            ? fs::path(TOVIN_NOTIFICATION_FIXTURES) / "Tovin.app/Contents/MacOS/tovin-desktop"
            : fs::path("/usr/local/bin/tovin-desktop");
    platform::foundation::NSBundle::set_main_executable_for_testing(executable);
}

}  // namespace notification_tests
