// Runs the start-up worker against the recording backend with a fixture
// interpreter, a temporary bundle, home and data folder, and short timings.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/recording/background_run.hpp"
#include "framework/recording/recording_backend.hpp"
#include "main/launcher/startup_timings.hpp"
#include "platform/process/fd.hpp"
#include "test_support.hpp"

namespace launcher_test {

using namespace std::chrono_literals;

// What became of a child by the time the test looks: still running, ended
// and not yet reaped (with its status), or already reaped by someone else.
struct ChildFate {
    enum Kind { Running, Ended, Reaped } kind;
    std::string status;  // exit status text when Ended
};

class StartupWorker : public ::testing::Test {
  protected:
    StartupWorker();
    ~StartupWorker() override;

    // Builds the application, opens "loading" in its setup step and starts
    // the worker on a detached thread, as the shell does.
    void start(bool demo = false);

    // The status scripts the worker evaluated in "loading", after waiting up
    // to `timeout` for the first.
    std::vector<std::string> wait_for_status(std::chrono::milliseconds timeout = 10s);
    // Time from the worker's start to now.
    std::chrono::milliseconds since_start() const;

    // Listens on <data>/control.sock, as a service that already runs would.
    void listen_as_service();

    // The records the fixture interpreter wrote for `role` ("service" or
    // "gateway"), oldest first.
    std::vector<nlohmann::json> records(const std::string& role) const;
    pid_t pid_of(const std::string& role) const;
    bool saw_stdin_eof(pid_t gateway) const;

    // Waits up to `timeout` for the child to end; reaps it when it has.
    static ChildFate fate_of(pid_t pid, std::chrono::milliseconds timeout = 3s);

    TempDir tmp_;
    ScopedEnv home_;
    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv python_;
    ScopedEnv record_;
    ScopedEnv service_mode_;
    ScopedEnv gateway_mode_;
    ScopedEnv path_;  // restored after tests that change it
    ScopedEnv python_path_;
    tovin_desktop::StartupTimings timings_{1000ms, 50ms, 300ms};
    std::string resources_;  // the bundle's canonical Resources folder
    std::string data_dir_;   // TOVIN_DATA
    framework::recording::RecordingBackend* ui_ = nullptr;
    std::optional<framework::recording::BackgroundRun> run_;
    std::chrono::steady_clock::time_point started_;
    platform::Fd listener_;
};

}  // namespace launcher_test
