// Builds an application on the recording backend for one test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/app.hpp"
#include "framework/recording/background_run.hpp"
#include "framework/recording/recording_backend.hpp"
#include "framework/recording/test_context.hpp"

namespace framework_test {

// The ui pointer is borrowed from the backend that was moved into app, so it must not be used once
// nothing keeps the app alive.
struct Built {
    framework::App app;
    framework::recording::RecordingBackend* ui;
};

inline Built build(framework::Builder& builder,
                   framework::AppContext context = framework::recording::make_test_context(
                       framework::recording::app_manifest({"greet"}))) {
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    // The raw pointer is taken before the move below, which leaves backend empty.
    auto* ui = backend.get();
    auto app = builder.build(std::move(context), std::move(backend));
    if (!app) {
        // Fatal gtest assertions need a void function, so a failed build is recorded as a failure
        // and the process then aborts, there being no Built to return.
        ADD_FAILURE() << app.error().debug();
        std::abort();
    }
    return Built{std::move(*app), ui};
}

// A setup hook that opens one application page under `label`.
inline framework::SetupHook open_window_on_setup(std::string label) {
    // The label is captured by copy because the hook runs after this function has returned.
    return [label](const framework::AppHandle& app) -> framework::Result<void> {
        auto window =
            framework::WebviewWindowBuilder(app, label, framework::WebviewUrl::app("index.html"))
                .build();
        if (!window) {
            return std::unexpected(window.error());
        }
        return {};
    };
}

}  // namespace framework_test
