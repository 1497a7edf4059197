/*
 * Checks what stop_gateway_on_exit does to the stored gateway process, using real child processes
 * and looking at them from outside through signals, /proc, descriptors and marker files. Most
 * tests follow one path: spawn a child, note its pid, move it into the state with store_gateway,
 * then call the callback by hand with a chosen event. The pid or descriptor numbers are copied
 * before the move, because the test gives up the child at that point. The last test reaches the
 * same callback through a running application that quits.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "framework/recording/recording_backend.hpp"
#include "framework/recording/test_context.hpp"
#include "main/shell/gateway.hpp"
#include "notifications/pending_target.hpp"
#include "platform/process/child.hpp"
#include "shell_fixture.hpp"

namespace tovin_desktop {
namespace {

namespace fs = std::filesystem;
using framework::RunEvent;
using framework::RunEventKind;

// An application that is built but never run: enough for the state and the
// callback, which the test calls the way the loop would.
class GatewayExit : public ::testing::Test {
  protected:
    void SetUp() override {
        framework::Builder builder;
        builder.manage<Gateway>();
        auto app = builder.build(framework::recording::make_test_context(),
                                 std::make_unique<framework::recording::RecordingBackend>());
        ASSERT_TRUE(app);
        app_.emplace(std::move(*app));
        // Each test gets a folder named after itself, so the tests that both use a mark called
        // "closed" do not see each other's file.
        dir_ =
            testing::temp_home() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_);
    }

    framework::AppHandle handle() const { return app_->handle(); }
    // Takes the state's lock itself, so a test that holds the lock must release it before calling
    // this.
    bool holds_child() {
        std::lock_guard lock(gateway_state(handle()).mutex);
        return gateway_state(handle()).child.has_value();
    }

    // A gateway stand-in that writes "closed" to `mark` when its standard
    // input reaches end of file, so a close before the kill would show.
    platform::Child start_reader(const fs::path& mark) {
        // read blocks while the pipe is open and empty. exec then replaces the shell with sleep
        // under the same pid, so the process stays alive after the mark is written and a kill of
        // that pid leaves no separate sleep behind.
        platform::Command command{
            "/bin/sh",
            {"-c", "read line; echo closed > '" + mark.string() + "'; exec sleep 30"},
            {},
            {}};
        auto child = platform::spawn(command, platform::Stdio::Pipe, platform::Stdio::Null,
                                     platform::Stdio::Null);
        EXPECT_TRUE(child) << child.error().text();
        return std::move(*child);
    }

    // Signal 0 delivers nothing and still succeeds on a zombie, so a child that was killed but
    // never waited for does not count as gone.
    static bool gone(pid_t pid) {
        // Reaped: neither a process nor a zombie of ours any more.
        return ::kill(pid, 0) == -1 && errno == ESRCH;
    }

    std::optional<framework::App> app_;
    fs::path dir_;
};

// Polls every 10 ms and gives up after 10 seconds. The condition is tested before the deadline, so
// one that already holds returns true without sleeping.
bool wait_for(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The state letter follows the command name, which is in parentheses and may itself contain one,
// so the search runs from the end. In "1234 (true) Z 1" the last ')' is at index 10 and the letter
// at 12. A process that no longer exists gives empty text and therefore false.
bool is_zombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST_F(GatewayExit, EmptyGatewayIsLeftAlone) {
    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_FALSE(holds_child());
}

TEST_F(GatewayExit, KillsBeforeClosingInputAndReaps) {
    const auto mark = dir_ / "closed";
    auto child = start_reader(mark);
    const pid_t pid = child.id();
    store_gateway(handle(), std::move(child));

    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_FALSE(holds_child());
    EXPECT_TRUE(gone(pid));
    // The process is already reaped here, so the mark cannot appear later and no waiting is
    // needed.
    EXPECT_FALSE(fs::exists(mark)) << "the gateway saw its input close before it was killed";

    // A second exit event finds the state empty.
    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_FALSE(holds_child());
}

TEST_F(GatewayExit, ReapsAGatewayThatEndedOnItsOwn) {
    auto child = platform::spawn(platform::Command{"/bin/true", {}, {}, {}}, platform::Stdio::Pipe,
                                 platform::Stdio::Null, platform::Stdio::Null);
    ASSERT_TRUE(child);
    const pid_t pid = child->id();
    // Waiting for the zombie state makes sure the callback meets a process that has ended but has
    // not been reaped, rather than one still running.
    ASSERT_TRUE(wait_for([&] { return is_zombie(pid); }));
    store_gateway(handle(), std::move(*child));

    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_TRUE(gone(pid));
}

TEST_F(GatewayExit, AReapedGatewayOnlyHasItsPipesClosed) {
    auto child = platform::spawn(platform::Command{"/bin/true", {}, {}, {}}, platform::Stdio::Pipe,
                                 platform::Stdio::Pipe, platform::Stdio::Null);
    ASSERT_TRUE(child);
    // This wait reaps the child before it is stored, so its pid no longer belongs to it and the
    // test looks only at the pipes.
    ASSERT_TRUE(child->wait());
    const int in = child->stdin_pipe->get();
    const int out = child->stdout_pipe->get();
    store_gateway(handle(), std::move(*child));

    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_FALSE(holds_child());
    // F_GETFD fails on a descriptor number that is not open, which is how the closed pipe ends
    // show.
    EXPECT_EQ(fcntl(in, F_GETFD), -1);
    EXPECT_EQ(fcntl(out, F_GETFD), -1);
}

TEST_F(GatewayExit, OtherEventsDoNothingAndTakeNoLock) {
    const auto mark = dir_ / "closed";
    auto child = start_reader(mark);
    const pid_t pid = child.id();
    store_gateway(handle(), std::move(child));

    {
        // With the lock held elsewhere, a callback that took it would hang.
        std::lock_guard lock(gateway_state(handle()).mutex);
        for (auto kind : {RunEventKind::Ready, RunEventKind::ExitRequested}) {
            // The call runs on another thread because this one holds the lock. A result within two
            // seconds shows that the callback did not wait for it.
            auto done = std::async(std::launch::async, [&] {
                stop_gateway_on_exit(handle(), RunEvent{kind, 0});
            });
            EXPECT_EQ(done.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        }
    }
    EXPECT_TRUE(holds_child());
    EXPECT_FALSE(gone(pid));
    // The Exit event proves the child was still stoppable and also ends the reader, which would
    // otherwise sleep on.
    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_TRUE(gone(pid));
}

TEST_F(GatewayExit, StoringAgainReleasesTheEarlierGatewayWithoutKillingIt) {
    const auto first_mark = dir_ / "first-closed";
    auto first = start_reader(first_mark);
    const pid_t first_pid = first.id();
    store_gateway(handle(), std::move(first));
    auto second = start_reader(dir_ / "second-closed");
    const pid_t second_pid = second.id();
    store_gateway(handle(), std::move(second));

    // The earlier one sees its input close and goes on running.
    EXPECT_TRUE(wait_for([&] { return fs::exists(first_mark); }));
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not ended; its pid would mean it had ended,
    // and -1 that it was already reaped.
    EXPECT_EQ(waitpid(first_pid, &status, WNOHANG), 0);

    stop_gateway_on_exit(handle(), RunEvent{RunEventKind::Exit, 0});
    EXPECT_TRUE(gone(second_pid));
    EXPECT_FALSE(gone(first_pid));
    ::kill(first_pid, SIGKILL);
    // The state let go of the first child without reaping it, so the test has to kill it and
    // collect it here.
    waitpid(first_pid, &status, 0);
}

TEST(GatewayExitLoop, QuittingTheApplicationStopsTheGateway) {
    testing::RecordedApp app(
        [](const framework::AppHandle&) -> framework::Result<void> { return {}; });
    auto child =
        platform::spawn(platform::Command{"/bin/sleep", {"30"}, {}, {}}, platform::Stdio::Pipe,
                        platform::Stdio::Null, platform::Stdio::Null);
    ASSERT_TRUE(child);
    const pid_t pid = child->id();
    store_gateway(app.handle(), std::move(*child));
    app.ui().user_quit().get();
    // The callback runs in the application's loop, so the pid is checked only after the run has
    // ended.
    EXPECT_EQ(app.run().wait(), 0);
    EXPECT_EQ(::kill(pid, 0), -1);
}

}  // namespace
}  // namespace tovin_desktop
