// A framework application over the recording backend, for the bridge's tests.
#pragma once

#include <filesystem>
#include <memory>

#include "framework/app.hpp"
#include "framework/recording/recording_backend.hpp"

namespace notification_tests {

enum class Pending { Managed, NotManaged };

struct TestApp {
    framework::recording::RecordingBackend* ui = nullptr;  // owned by the application
    std::optional<framework::App> app;

    framework::AppHandle handle() const { return app->handle(); }
};

// Built with the bridge's command handler, not running.
TestApp build_test_app(Pending pending = Pending::Managed);

// The fixture bundle's executable (its Info.plist names an identifier), or a
// raw executable outside any bundle.
enum class Bundle { WithIdentifier, None };
void use_main_bundle(Bundle bundle);

}  // namespace notification_tests
