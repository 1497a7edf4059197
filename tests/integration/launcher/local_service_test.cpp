/*
 * Checks how the start-up treats the local service when it already answers, never answers, answers
 * once and exits, or fails at once. The worker tests choose the children's behaviour through
 * FIXTURE_ variables, call start(), and then read the result from the windows, the scripts run in
 * "loading" and the records the children left. Variables and timings have to be in place before
 * start(), because the worker gets its own copy of the timings and the children are started soon
 * after.
 */
#include <signal.h>

#include <filesystem>

#include "main/launcher/startup_timings.hpp"
#include "main/shell/loading_status.hpp"
#include "startup_fixture.hpp"

namespace launcher_test {
namespace {

// The fixture replaces these values with shorter ones, so the other tests would not notice a
// changed default.
TEST(StartupTimings, DefaultsAreTheShellsOwn) {
    const tovin_desktop::StartupTimings timings;
    EXPECT_EQ(timings.service_deadline, 60s);
    EXPECT_EQ(timings.poll_interval, 200ms);
    EXPECT_EQ(timings.error_pause, 300ms);
}

TEST_F(StartupWorker, AnsweringSocketStartsNoServiceAndAddsNoDelay) {
    listen_as_service();
    ::setenv("FIXTURE_SERVICE", "exit2", 1);  // would fail the start if it ran
    ::setenv("FIXTURE_GATEWAY", "address", 1);
    timings_.poll_interval = 5s;  // a single pass of the wait would show
    start();
    ASSERT_TRUE(ui_->wait_for_window("main", 10s));
    // The bound lies below the 5 s poll interval, so even one sleep of that length would break it.
    EXPECT_LT(since_start(), 4s);
    EXPECT_TRUE(records("service").empty());
    EXPECT_EQ(ui_->window("main")->url.location, "http://127.0.0.1:4310/");
}

TEST_F(StartupWorker, SilentServiceTimesOutAndIsLeftRunning) {
    std::filesystem::create_directories(data_dir_);
    ::setenv("FIXTURE_SERVICE", "silent", 1);
    start();
    const auto scripts = wait_for_status(timings_.service_deadline + 10s);
    const auto shown_after = since_start();
    // The message shows the resolved path, which differs from data_dir_ when the temporary folder
    // is reached through a symbolic link.
    const std::string socket = std::filesystem::canonical(data_dir_).string() + "/control.sock";
    EXPECT_EQ(scripts, std::vector<std::string>{
                           tovin_desktop::status_script("等待本地服务超时：" + socket)});
    // With the fixture's timings the status is due after 1000 + 300 = 1300 ms. Anything from 1280
    // ms up to just under 3300 ms passes, which leaves room for clock rounding and a busy machine.
    EXPECT_GE(shown_after, timings_.service_deadline + timings_.error_pause - 20ms);
    EXPECT_LT(shown_after, timings_.service_deadline + timings_.error_pause + 2s);

    const pid_t service = pid_of("service");
    ASSERT_GT(service, 0);
    EXPECT_EQ(fate_of(service, 200ms).kind, ChildFate::Running);
    // The gateway is started only after the service has answered, so a timeout leaves no record of
    // one.
    EXPECT_TRUE(records("gateway").empty());
}

TEST_F(StartupWorker, ServiceThatAnswersOnceAndExitsCountsAsAnswered) {
    std::filesystem::create_directories(data_dir_);
    ::setenv("FIXTURE_SERVICE", "answer-once", 1);
    ::setenv("FIXTURE_GATEWAY", "address", 1);
    start();
    ASSERT_TRUE(ui_->wait_for_window("main", 10s));
    EXPECT_TRUE(ui_->scripts("loading").empty());
    // Its exit is never looked at: it stays for the test to reap.
    const ChildFate fate = fate_of(pid_of("service"));
    EXPECT_EQ(fate.kind, ChildFate::Ended);
    EXPECT_EQ(fate.status, "exit status: 3");
}

TEST_F(StartupWorker, SocketPathTooLongStillStartsTheService) {
    // The folder name alone has 120 characters, more than the 108 bytes a Unix socket address
    // holds on Linux. Changing data_dir_ does not touch the environment, so TOVIN_DATA is set
    // again as well.
    data_dir_ = tmp_.mkdir(std::string(120, 'd'));
    ::setenv("TOVIN_DATA", data_dir_.c_str(), 1);
    ::setenv("FIXTURE_SERVICE", "exit2", 1);
    start();
    const auto scripts = wait_for_status();
    // The exit status in the message shows that the service was really started and its end
    // noticed, although its socket could never be reached.
    EXPECT_EQ(scripts,
              std::vector<std::string>{tovin_desktop::status_script(
                  "本地服务启动失败（exit status: 2），请在终端运行 tovin serve 查看原因")});
    EXPECT_EQ(records("service").size(), 1u);
}

}  // namespace
}  // namespace launcher_test
