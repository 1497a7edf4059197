/*
 * Checks where and when a closure given to run_on_main_thread runs: at once if the caller is
 * already on the main thread, in posting order if it comes from other threads, and after the loop
 * starts if it was posted earlier. Each test builds an app and moves it into a BackgroundRun,
 * whose loop runs on a thread other than the test's. The closures write to the test's locals by
 * reference, so a promise or an awaited event tells the test when it may read them.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "harness.hpp"

namespace {

TEST(RunOnMainThread, RunsAtOnceWhenCalledOnTheMainThread) {
    framework::Builder builder;
    std::vector<int> order;
    builder.setup([&](const framework::AppHandle& app) -> framework::Result<void> {
        order.push_back(1);
        // Run inline, the closure pushes 2 before the call returns, giving 1, 2, 3; had it been
        // queued behind the hook, the order would be 1, 3, 2.
        auto posted = app.run_on_main_thread([&] { order.push_back(2); });
        order.push_back(3);
        return posted;
    });
    auto [app, ui] = framework_test::build(builder);
    framework::recording::BackgroundRun run(std::move(app));
    // The setup hook is finished by the time Ready is reported, so order is complete when it is
    // compared below.
    ASSERT_TRUE(run.wait_for_event(framework::RunEventKind::Ready));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(RunOnMainThread, QueuesFromOtherThreadsInOrder) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    auto [app, ui] = framework_test::build(builder);
    framework::recording::BackgroundRun run(std::move(app));
    ASSERT_TRUE(run.wait_for_event(framework::RunEventKind::Ready));

    std::thread::id main_thread;
    ASSERT_TRUE(ui->wait_until([&] { return ui->loop_running(); }));
    std::promise<void> first_ran;
    ASSERT_TRUE(run.handle()
                    .run_on_main_thread([&] {
                        main_thread = std::this_thread::get_id();
                        first_ran.set_value();
                    })
                    .has_value());
    // Blocks until the closure has stored main_thread, which makes the read on the next line free
    // of a race.
    first_ran.get_future().get();
    EXPECT_NE(main_thread, std::this_thread::get_id());

    std::vector<int> seen;  // touched on the main thread only
    std::vector<std::thread::id> threads;
    std::promise<void> all_ran;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(run.handle()
                        .run_on_main_thread([&, i] {
                            seen.push_back(i);
                            threads.push_back(std::this_thread::get_id());
                            // Only the last task posted fulfils the promise, so a task overtaken
                            // by number 199 would leave fewer than 200 entries in seen or break
                            // the order checked below.
                            if (i == 199) {
                                all_ran.set_value();
                            }
                        })
                        .has_value());
    }
    all_ran.get_future().get();
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(seen[i], i);
        EXPECT_EQ(threads[i], main_thread);
    }
}

TEST(RunOnMainThread, TasksPostedBeforeTheLoopRunOnceItRuns) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    auto [app, ui] = framework_test::build(builder);
    const framework::AppHandle handle = app.handle();
    std::promise<bool> ran;
    std::thread poster([&] {
        EXPECT_TRUE(handle.run_on_main_thread([&] { ran.set_value(ui->has_window("loading")); })
                        .has_value());
    });
    // Joining before BackgroundRun is created guarantees that the task was posted while no loop
    // was running.
    poster.join();
    framework::recording::BackgroundRun run(std::move(app));
    EXPECT_TRUE(ran.get_future().get()) << "the setup hook runs before queued work";
}

}  // namespace
