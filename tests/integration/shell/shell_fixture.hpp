// An application on the recording backend, set up by a hook of the test's
// choosing, with the user defaults and data folder in a fresh temporary home.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "framework/recording/background_run.hpp"
#include "framework/recording/recording_backend.hpp"

namespace tovin_desktop::testing {

// Points HOME and XDG_CONFIG_HOME at a temporary folder for the whole test
// process, before anything reads the user defaults.
std::filesystem::path temp_home();

enum class Manifest { Application, Empty };

class RecordedApp {
  public:
    // Builds with Gateway and PendingTarget managed, `hook` as the setup hook
    // and a handler that answers null to every call that passed the access
    // check. `prepare` may inject failures before the build.
    RecordedApp(framework::SetupHook hook, Manifest manifest = Manifest::Application,
                const std::function<void(framework::recording::RecordingBackend&)>& prepare = {});

    framework::recording::RecordingBackend& ui() { return *ui_; }
    framework::AppHandle handle() { return run_->handle(); }
    framework::recording::BackgroundRun& run() { return *run_; }

  private:
    framework::recording::RecordingBackend* ui_ = nullptr;
    std::optional<framework::recording::BackgroundRun> run_;
};

}  // namespace tovin_desktop::testing
