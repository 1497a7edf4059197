/*
 * Pins down the life of the event loop: the order of setup, Ready, ExitRequested and Exit, which
 * exit code wins, and what still works after the end. Most tests drive the loop through a
 * BackgroundRun and compare its events as text made by describe(). The first test runs the loop on
 * its own thread to record which thread each step used. The last two let the process exit for
 * real, so they run as death tests in a child process.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace {

using framework::RunEventKind;
using framework::recording::EventKind;

// Turns an event into a short line that vectors can be compared by: ExitRequested with code 3
// becomes "exit-requested 3". Ready is given without a code.
std::string describe(const framework::RunEvent& event) {
    switch (event.kind) {
        case RunEventKind::Ready:
            return "ready";
        case RunEventKind::ExitRequested:
            return "exit-requested " + std::to_string(event.code);
        case RunEventKind::Exit:
            return "exit " + std::to_string(event.code);
    }
    // Reached only for a kind outside the three above; it shows up as a mismatch in the compared
    // list.
    return "?";
}

// Collects the setup hook's and the run events' order, with the thread each ran on.
struct Trace {
    // Guards both vectors, which grow together so that steps[i] ran on threads[i].
    std::mutex mutex;
    std::vector<std::string> steps;
    std::vector<std::thread::id> threads;

    void add(std::string step) {
        std::lock_guard lock(mutex);
        steps.push_back(std::move(step));
        threads.push_back(std::this_thread::get_id());
    }
};

TEST(RunEvents, SetupBeforeReadyAndExitOnceWhenTheLastWindowCloses) {
    Trace trace;
    framework::Builder builder;
    auto open = framework_test::open_window_on_setup("loading");
    // Wraps the usual hook so that the moment it runs is recorded; its result is still passed on,
    // because a failure must reach the framework.
    builder.setup([&](const framework::AppHandle& app) {
        trace.add("setup");
        return open(app);
    });
    auto [app, ui] = framework_test::build(builder);
    EXPECT_TRUE(ui->events().empty()) << "building opens no window";

    const framework::AppHandle keep_alive = app.handle();  // the backend lives as long as the app
    std::thread::id loop_thread;
    // The app is moved into the thread that runs its loop, which makes that thread the main thread
    // for setup and events alike.
    std::thread loop([&, app = std::move(app)]() mutable {
        loop_thread = std::this_thread::get_id();
        const int code =
            app.run_return([&](const framework::AppHandle&, const framework::RunEvent& event) {
                trace.add(describe(event));
            });
        trace.add("returned " + std::to_string(code));
    });
    // The window is opened by the setup hook on the other thread, so closing it has to wait until
    // it exists.
    ASSERT_TRUE(ui->wait_for_window("loading"));
    EXPECT_TRUE(ui->user_close("loading").get());
    // After the join nothing else writes to trace or loop_thread, so both are read below without
    // the lock.
    loop.join();

    EXPECT_EQ(trace.steps, (std::vector<std::string>{"setup", "ready", "exit-requested 0", "exit 0",
                                                     "returned 0"}));
    for (const auto& id : trace.threads) {
        EXPECT_EQ(id, loop_thread);
    }
    const auto events = ui->events();
    // Must stop the test here on failure: with a single event, size() - 2 would wrap round to a
    // huge index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].kind, EventKind::Quit);
    EXPECT_EQ(events.back().kind, EventKind::Shutdown) << "windows are released after Exit";
}

TEST(RunEvents, TheFirstExitRequestDecidesTheCode) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    auto [app, ui] = framework_test::build(builder);
    framework::recording::BackgroundRun run(std::move(app));
    ASSERT_TRUE(run.wait_for_event(RunEventKind::Ready));

    // This request fixes the code at 3. The result of the second is ignored because it depends on
    // timing: the loop may still take it or may already have closed, and the code is 3 either way.
    ASSERT_TRUE(run.handle().exit(3).has_value());
    (void)run.handle().exit(4);
    EXPECT_EQ(run.wait(), 3);

    std::vector<std::string> seen;
    for (const auto& event : run.events()) {
        seen.push_back(describe(event));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "exit-requested 3", "exit 3"}));
    EXPECT_EQ(ui->quit_code(), 3);
}

TEST(RunEvents, UserQuitExitsWithZeroWhileWindowsAreOpen) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    auto [app, ui] = framework_test::build(builder);
    framework::recording::BackgroundRun run(std::move(app));
    ASSERT_TRUE(ui->wait_for_window("loading"));
    // No window is closed first, so this exit comes from the quit itself and not from the last
    // window going away.
    ui->user_quit().get();
    EXPECT_EQ(run.wait(), 0);
}

TEST(RunEvents, NothingIsTakenOnceTheLoopHasEnded) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    auto [app, ui] = framework_test::build(builder);
    // Taken before the move below, since app may not be used afterwards. The handle stays usable
    // after the loop ends, but its requests then return errors.
    const framework::AppHandle handle = app.handle();
    framework::recording::BackgroundRun run(std::move(app));
    ASSERT_TRUE(ui->wait_for_window("loading"));
    ASSERT_TRUE(handle.exit(0).has_value());
    // Once wait() has returned the loop is over, so each call below meets a closed loop and not
    // one that is still ending.
    ASSERT_EQ(run.wait(), 0);

    EXPECT_EQ(handle.exit(0).error().message, "event loop closed");
    bool ran = false;
    // A refused task is dropped, neither run on the calling thread nor kept for later, so ran
    // stays false.
    EXPECT_EQ(handle.run_on_main_thread([&] { ran = true; }).error().message, "event loop closed");
    EXPECT_FALSE(ran);
    EXPECT_FALSE(handle.get_window("loading").has_value());
    auto late =
        framework::WebviewWindowBuilder(handle, "main", framework::WebviewUrl::app("x")).build();
    EXPECT_EQ(late.error().message, "event loop closed");
    handle.cleanup_before_exit();  // safe after the end too
}

TEST(RunEvents, ABackendThatCannotStartFailsTheBuild) {
    framework::Builder builder;
    bool setup_ran = false;
    builder.setup([&](const framework::AppHandle&) -> framework::Result<void> {
        setup_ran = true;
        return {};
    });
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    // The failure is set before the backend is moved into build(). The builder is called directly
    // here because framework_test::build aborts the process when a build fails.
    backend->fail_init("cannot open display");
    auto app = builder.build(framework::recording::make_test_context(), std::move(backend));
    ASSERT_FALSE(app.has_value());
    EXPECT_EQ(app.error().debug(), "Runtime(\"cannot open display\")");
    EXPECT_FALSE(setup_ran);
}

// The build itself succeeds, as the hook is not run until the loop is; the process is expected to
// end inside run_return, with code 101.
void run_with_failing_setup() {
    framework::Builder builder;
    builder.setup([](const framework::AppHandle&) -> framework::Result<void> {
        return framework::fail("a window with label `loading` already exists");
    });
    auto built = framework_test::build(builder);
    built.app.run_return({});
}

void run_exiting_with_seven() {
    framework::Builder builder;
    // The exit is asked for during setup, before Ready, and its code must still be the one the
    // process ends with.
    builder.setup([](const framework::AppHandle& app) { return app.exit(7); });
    auto built = framework_test::build(builder);
    built.app.run({});
}

using RunEventsDeathTest = ::testing::Test;

// The suite name ends in DeathTest, which makes gtest run it ahead of other suites, before their
// tests have started threads.
TEST_F(RunEventsDeathTest, AFailedSetupHookIsFatal) {
    // The pattern is matched against what the child wrote to stderr. It is a regular expression,
    // so the parentheses of Runtime("...") are escaped.
    EXPECT_EXIT(run_with_failing_setup(), ::testing::ExitedWithCode(101),
                "error while running setup hook: Runtime\\(\"a window with label `loading` "
                "already exists\"\\)");
}

TEST_F(RunEventsDeathTest, RunEndsTheProcessWithTheLoopsCode) {
    // If run() returned instead of ending the process, the child would not exit by itself and the
    // check would fail. The empty pattern accepts whatever is on stderr.
    EXPECT_EXIT(run_exiting_with_seven(), ::testing::ExitedWithCode(7), "");
}

}  // namespace
