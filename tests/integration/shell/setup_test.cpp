/*
 * Runs setup_app inside an application on the recording backend and checks the loading window it
 * opens, the failure text its worker puts there, the demo title and the fatal case where the
 * window cannot be created. The environment chooses the data folder and the interpreter, so each
 * variable is set before the application is built. The worker reports some time after the window
 * opens, so its result is waited for and not read at once.
 */
#include "main/shell/setup.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "main/shell/loading_status.hpp"
#include "shell_fixture.hpp"

namespace tovin_desktop {
namespace {

using framework::recording::EventKind;
using testing::RecordedApp;
using testing::temp_home;

// The start-up worker runs for real: with no local service and an interpreter
// that does not exist, it ends with its one failure text in the loading page.
class SetupApp : public ::testing::Test {
  protected:
    // The interpreter path also appears in the failure text that the first test compares, so the
    // two must be changed together.
    void SetUp() override {
        data_ = temp_home() / "setup-data";
        std::filesystem::create_directories(data_);
        setenv("TOVIN_DATA", data_.c_str(), 1);
        setenv("TOVIN_PYTHON", "/nonexistent/python3", 1);
    }
    // Environment variables belong to the whole process, and later tests would otherwise inherit
    // these.
    void TearDown() override {
        unsetenv("TOVIN_DATA");
        unsetenv("TOVIN_PYTHON");
    }
    std::filesystem::path data_;
};

TEST_F(SetupApp, OpensTheLoadingWindowAndStartsTheWorker) {
    RecordedApp app([](const framework::AppHandle& handle) { return setup_app(false, handle); });
    auto& ui = app.ui();
    ASSERT_TRUE(ui.wait_for_window("loading"));

    const auto loading = ui.window("loading");
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->label, "loading");
    EXPECT_EQ(ui.current_url("loading"), "tovin://localhost/index.html");
    EXPECT_EQ(loading->title, "Tovin");
    EXPECT_EQ(loading->inner_size, (framework::LogicalSize{1180, 780}));
    EXPECT_EQ(loading->min_inner_size, (framework::LogicalSize{720, 480}));
    EXPECT_TRUE(loading->center);
    EXPECT_TRUE(loading->initialization_scripts.empty());
    EXPECT_EQ(ui.open_windows(), std::vector<std::string>{"loading"});

    // The comparison that follows covers the whole list, so an earlier progress text or a second
    // failure text would fail it.
    ASSERT_TRUE(ui.wait_until([&] { return !ui.scripts("loading").empty(); }));
    EXPECT_EQ(
        ui.scripts("loading"),
        std::vector<std::string>{status_script(
            "无法启动本地服务（/nonexistent/python3）：No such file or directory (os error 2)")});
    // The navigation policy guards the loading window too.
    EXPECT_TRUE(ui.navigate("loading", "http://127.0.0.1:4310/").get());
    EXPECT_FALSE(ui.navigate("loading", "file:///etc/passwd").get());
    // After a failure the application stays open with the loading window.
    EXPECT_TRUE(ui.has_window("loading"));
    EXPECT_FALSE(ui.quit_code());
}

TEST_F(SetupApp, MarksTheTitleInDemoMode) {
    RecordedApp app([](const framework::AppHandle& handle) { return setup_app(true, handle); });
    // Must stop the test on failure, because the next line dereferences the window.
    ASSERT_TRUE(app.ui().wait_for_window("loading"));
    EXPECT_EQ(app.ui().window("loading")->title, "Tovin（演示）");
}

TEST_F(SetupApp, FailedLoadingWindowIsFatalAndStartsNoPython) {
    // An interpreter that leaves a mark if anything ever runs it.
    const auto marker = temp_home() / "python-ran";
    const auto python = temp_home() / "marking-python";
    // The stream is a temporary, so the script is flushed and closed when this statement ends.
    std::ofstream(python) << "#!/bin/sh\ntouch '" << marker.string() << "'\nsleep 5\n";
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    std::filesystem::permissions(python, std::filesystem::perms::owner_all);
    // Replaces the path from SetUp for this test; TearDown removes it again.
    setenv("TOVIN_PYTHON", python.c_str(), 1);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sleep inside keeps the child process alive long enough for the failed setup to end it.
    // Reaching the end of the block without an exit would fail the test.
    EXPECT_EXIT(
        {
            RecordedApp app(
                [](const framework::AppHandle& handle) { return setup_app(false, handle); },
                testing::Manifest::Application,
                [](auto& backend) { backend.fail_create_window("loading", "no screen"); });
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        ::testing::ExitedWithCode(101), "no screen");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace tovin_desktop
