/*
 * Exercises windows from creation to close, and the assets they load. The fixture starts an app
 * with one window, "loading", on a background loop; tests then act through handle() as application
 * code would and use ui_ to see what reached the recording backend. Since the tests run off the
 * main thread, building a window waits for the result, while work on an existing window is queued,
 * so they wait for an event or state before checking it. The asset test at the end builds its own
 * app, as it needs its own set of files.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "harness.hpp"

namespace {

using framework::recording::EventKind;

class WindowTest : public ::testing::Test {
  protected:
    // Has to come first in each test: ui_ and run_ are null before it. Waiting for Ready means the
    // setup hook has already opened "loading".
    void start(framework::Builder builder = {}) {
        builder.setup(framework_test::open_window_on_setup("loading"));
        auto [app, ui] = framework_test::build(builder);
        ui_ = ui;
        run_ = std::make_unique<framework::recording::BackgroundRun>(std::move(app));
        ASSERT_TRUE(run_->wait_for_event(framework::RunEventKind::Ready));
    }
    framework::AppHandle handle() const { return run_->handle(); }

    framework::recording::RecordingBackend* ui_ = nullptr;
    std::unique_ptr<framework::recording::BackgroundRun> run_;
};

TEST_F(WindowTest, BuildFromAnotherThreadWaitsForTheWindow) {
    start();
    const auto address = url::parse("http://127.0.0.1:4310/").value();
    // The test's thread is not the main thread, so build() hands the creation over and blocks
    // until the outcome is known.
    auto window =
        framework::WebviewWindowBuilder(handle(), "main", framework::WebviewUrl::external(address))
            .title("Tovin（演示）")
            .inner_size(1180, 780)
            .min_inner_size(720, 480)
            .center()
            .initialization_script("window.a = 1")
            .initialization_script("window.b = 2")
            .build();
    ASSERT_TRUE(window.has_value()) << window.error().message;
    EXPECT_EQ(window->label(), "main");
    // Checked without any waiting, so a build() that only queued the creation could fail here.
    EXPECT_TRUE(ui_->has_window("main")) << "created before build() returned";

    const auto attributes = ui_->window("main").value();
    EXPECT_EQ(attributes.url.kind, framework::WebviewUrl::Kind::External);
    EXPECT_EQ(attributes.url.location, "http://127.0.0.1:4310/");
    EXPECT_EQ(attributes.title, "Tovin（演示）");
    EXPECT_EQ(attributes.inner_size, (framework::LogicalSize{1180, 780}));
    EXPECT_EQ(attributes.min_inner_size, (framework::LogicalSize{720, 480}));
    EXPECT_TRUE(attributes.center);
    // Each initialization_script() call adds to the list and does not replace the earlier one; the
    // order of the calls is kept.
    EXPECT_EQ(attributes.initialization_scripts,
              (std::vector<std::string>{"window.a = 1", "window.b = 2"}));

    // An application page given as "index.html" is served under the app's own scheme and the host
    // localhost.
    EXPECT_EQ(ui_->current_url("loading"), "tovin://localhost/index.html");
    EXPECT_EQ(ui_->open_windows(), (std::vector<std::string>{"loading", "main"}));
}

TEST_F(WindowTest, ALabelInUseIsRefused) {
    start();
    auto again = framework::WebviewWindowBuilder(handle(), "loading",
                                                 framework::WebviewUrl::app("index.html"))
                     .build();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, "a window with label `loading` already exists");
    // The single creation is the one from start(); the refused label did not get as far as
    // creating a window in the backend.
    EXPECT_EQ(ui_->events(EventKind::WindowCreated).size(), 1u);
}

TEST_F(WindowTest, AFailedCreationLeavesNoWindow) {
    start();
    // Arms the backend to fail for this label, so it must come before the build. The backend's
    // text comes back unchanged as the error message.
    ui_->fail_create_window("main", "no GL context");
    auto window =
        framework::WebviewWindowBuilder(handle(), "main", framework::WebviewUrl::app("x")).build();
    ASSERT_FALSE(window.has_value());
    EXPECT_EQ(window.error().message, "no GL context");
    // The label must not stay registered after the failure, or the handle would find a window that
    // does not exist.
    EXPECT_FALSE(handle().get_window("main").has_value());
}

TEST_F(WindowTest, WindowWorkIsQueuedInOrderAndFailsForAClosedWindow) {
    start();
    auto loading = handle().get_window("loading");
    ASSERT_TRUE(loading.has_value());
    EXPECT_FALSE(handle().get_window("main").has_value());

    // Success here means that the work was accepted. From this thread it is carried out later, on
    // the main thread.
    ASSERT_TRUE(loading->unminimize().has_value());
    ASSERT_TRUE(loading->set_focus().has_value());
    ASSERT_TRUE(loading->eval("window.dispatchEvent(new Event('x'))").has_value());
    // Eval was queued last and the queue keeps its order, so once it has been recorded the two
    // steps before it have been too.
    ASSERT_TRUE(ui_->wait_for_event(EventKind::Eval));
    std::vector<EventKind> kinds;
    for (const auto& event : ui_->events()) {
        kinds.push_back(event.kind);
    }
    // The whole list is compared, so an extra, missing or swapped event fails the test; the first
    // entry is the window from start().
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::WindowCreated, EventKind::Unminimize,
                                             EventKind::SetFocus, EventKind::Eval}));
    EXPECT_EQ(ui_->scripts("loading"),
              (std::vector<std::string>{"window.dispatchEvent(new Event('x'))"}));

    // Keep the application alive past the close of its first window.
    ASSERT_TRUE(framework::WebviewWindowBuilder(handle(), "main", framework::WebviewUrl::app("x"))
                    .build()
                    .has_value());
    ASSERT_TRUE(loading->close().has_value());
    // The close is only queued when close() returns, so the test polls until the label can no
    // longer be found.
    ASSERT_TRUE(ui_->wait_until([&] { return !handle().get_window("loading"); }));
    EXPECT_FALSE(ui_->has_window("loading"));
    // The window object outlives the window it names: calls on it then return an error with the
    // label and are not silently accepted.
    EXPECT_EQ(loading->eval("1").error().message, "window not found: loading");
    EXPECT_EQ(loading->close().error().message, "window not found: loading");
    EXPECT_FALSE(ui_->loop_ended()) << "another window is still open";
}

TEST_F(WindowTest, OnTheMainThreadWindowWorkIsDoneBeforeTheCallerGoesOn) {
    start();
    std::promise<std::vector<std::size_t>> seen;
    ASSERT_TRUE(handle()
                    .run_on_main_thread([&] {
                        // On the main thread the calls below run inline, so each count is read
                        // straight after its call. With queued work the counts would be 0, since
                        // the queue cannot move on while this closure is running.
                        const auto loading = handle().get_window("loading").value();
                        std::vector<std::size_t> counts;
                        (void)loading.unminimize();
                        counts.push_back(ui_->events(EventKind::Unminimize).size());
                        (void)loading.set_focus();
                        counts.push_back(ui_->events(EventKind::SetFocus).size());
                        (void)loading.eval("x()");
                        counts.push_back(ui_->scripts("loading").size());
                        seen.set_value(counts);
                    })
                    .has_value());
    // Waiting on the future also keeps seen alive until the closure has used it. Each count is
    // exactly 1, as start() does none of these three things.
    EXPECT_EQ(seen.get_future().get(), (std::vector<std::size_t>{1, 1, 1}));
}

TEST_F(WindowTest, ClosingTheLastWindowExitsWithZero) {
    start();
    ASSERT_TRUE(handle().get_window("loading")->close().has_value());
    // No exit is requested here: closing the only window ends the loop, with code 0.
    EXPECT_EQ(run_->wait(), 0);
}

TEST_F(WindowTest, NavigationGoesThroughTheWindowsOwnHandler) {
    start();
    ASSERT_TRUE(framework::WebviewWindowBuilder(handle(), "main", framework::WebviewUrl::app("x"))
                    .on_navigation([](const url::Url& address) {
                        return address.host() && address.host()->text == "127.0.0.1";
                    })
                    .build()
                    .has_value());
    EXPECT_TRUE(ui_->navigate("main", "http://127.0.0.1:4310/workbench").get());
    EXPECT_EQ(ui_->current_url("main"), "http://127.0.0.1:4310/workbench");
    EXPECT_FALSE(ui_->navigate("main", "https://example.com/").get());
    // A refused navigation leaves the window on the page it was showing.
    EXPECT_EQ(ui_->current_url("main"), "http://127.0.0.1:4310/workbench");
    // A window without a handler goes anywhere.
    EXPECT_TRUE(ui_->navigate("loading", "https://example.com/").get());
}

TEST(AssetScheme, ServesTheApplicationsPagesWithTheirType) {
    framework::Builder builder;
    builder.setup(framework_test::open_window_on_setup("loading"));
    // The keys are full paths with the leading slash. The std::less<> comparator lets the map be
    // searched with a string view without building a std::string.
    auto assets = std::make_unique<framework::recording::MapAssets>(
        std::map<std::string, std::string, std::less<>>{{"/index.html", "<p id=state>"},
                                                        {"/app.css", "p{}"}});
    // Replaces the helper's default context so that the app serves the two files above.
    auto [app, ui] = framework_test::build(
        builder, framework::recording::make_test_context({}, std::move(assets)));
    framework::recording::BackgroundRun run(std::move(app));

    auto page = ui->fetch_asset("/index.html").get();
    ASSERT_TRUE(page.has_value());
    // The body arrives as bytes, so it is turned into a string before being compared.
    EXPECT_EQ(std::string(page->bytes.begin(), page->bytes.end()), "<p id=state>");
    EXPECT_EQ(page->mime_type, "text/html");
    EXPECT_EQ(ui->fetch_asset("/app.css").get()->mime_type, "text/css");
    // Paths are matched as they are: without its leading slash, "index.html" is as unknown as a
    // file that does not exist, and both give an empty result.
    EXPECT_FALSE(ui->fetch_asset("index.html").get().has_value());
    EXPECT_FALSE(ui->fetch_asset("/missing.html").get().has_value());
}

}  // namespace
