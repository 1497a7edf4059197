/*
 * Checks the step from the loading window to the workbench, and the notification preferences that
 * the main window's script carries. Most tests build an application whose setup opens only
 * "loading", then call open_workbench from the test's thread through run_open_workbench. They read
 * the outcome from the recording backend: its windows, its scripts, the order of its events and
 * its replies to page calls. The application runs on its own, so outcomes are waited for before
 * they are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "main/shell/loading_status.hpp"
#include "main/shell/loading_window.hpp"
#include "main/shell/main_window.hpp"
#include "main/shell/notification_preferences.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/retained.hpp"
#include "shell_fixture.hpp"

namespace tovin_desktop {
namespace {

using framework::recording::EventKind;
using testing::Manifest;
using testing::RecordedApp;

constexpr const char* kGatewayAddress = "http://127.0.0.1:4310/";
// The whole script is compared as text, spacing included. location.origin has no trailing slash,
// so the address appears here without the one kGatewayAddress ends in, and a new port has to be
// entered in both.
constexpr const char* kDefaultScript =
    "if (location.origin === \"http://127.0.0.1:4310\") window.tovinDesktopNotifications = { "
    "preferences: {\"enabled\":true,\"everything\":false,\"muteNewMessages\":false}, invoke: "
    "(command, args) => window.__tovinShell.invoke(command, args) };";

// A setup hook returns no value, so the opened window is dropped and only an error is passed on.
framework::Result<void> open_loading_only(const framework::AppHandle& app) {
    auto loading = open_loading_window(app, false);
    if (!loading) {
        return std::unexpected(loading.error());
    }
    return {};
}

// What the start-up worker does once the gateway is stored, run from the
// test's thread (the loop runs on its own).
void run_open_workbench(RecordedApp& app, bool demo, const char* address = kGatewayAddress) {
    // A failed ASSERT leaves only this helper, not the test that called it, so callers still check
    // the outcome themselves.
    ASSERT_TRUE(app.ui().wait_for_window("loading"));
    auto loading = app.handle().get_window("loading");
    ASSERT_TRUE(loading);
    auto parsed = url::parse(address);
    ASSERT_TRUE(parsed);
    open_workbench(app.handle(), *loading, *parsed, demo);
}

// Returns the index of the first matching event, or -1 when there is none. The type is signed so
// that -1 can be compared with real positions.
std::ptrdiff_t position_of(const std::vector<framework::recording::Event>& events, EventKind kind,
                           std::string_view label) {
    auto it = std::ranges::find_if(
        events, [&](const auto& event) { return event.kind == kind && event.label == label; });
    return it == events.end() ? -1 : it - events.begin();
}

TEST(OpenWorkbench, OpensMainWithTheScriptThenClosesLoading) {
    RecordedApp app(open_loading_only);
    run_open_workbench(app, false);
    auto& ui = app.ui();
    ASSERT_TRUE(ui.wait_until([&] { return !ui.has_window("loading"); }));

    // The events are copied after "loading" has gone, so that its close can be among them.
    const auto events = ui.events();
    const auto created = position_of(events, EventKind::WindowCreated, "main");
    const auto closed = position_of(events, EventKind::Close, "loading");
    // Without this check a missing creation would pass: created would be -1, and a close at index
    // 3 is greater than that.
    ASSERT_GE(created, 0);
    EXPECT_GT(closed, created);

    const auto main = ui.window("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(ui.current_url("main"), kGatewayAddress);
    EXPECT_EQ(main->url.kind, framework::WebviewUrl::Kind::External);
    EXPECT_EQ(main->title, "Tovin");
    EXPECT_EQ(main->inner_size, (framework::LogicalSize{1180, 780}));
    EXPECT_EQ(main->min_inner_size, (framework::LogicalSize{720, 480}));
    EXPECT_TRUE(main->center);
    EXPECT_EQ(main->initialization_scripts, std::vector<std::string>{kDefaultScript});
    EXPECT_TRUE(ui.scripts("loading").empty());
    // Only the gateway's own origin stays reachable from "main"; a different path on it is still
    // allowed.
    EXPECT_FALSE(ui.navigate("main", "https://example.com/").get());
    EXPECT_TRUE(ui.navigate("main", "http://127.0.0.1:4310/next").get());
}

TEST(OpenWorkbench, MarksTheTitleInDemoMode) {
    RecordedApp app(open_loading_only);
    run_open_workbench(app, true);
    ASSERT_TRUE(app.ui().wait_for_window("main"));
    EXPECT_EQ(app.ui().window("main")->title, "Tovin（演示）");
}

TEST(OpenWorkbench, ShowsAFailedMainWindowAtOnceAndKeepsLoading) {
    RecordedApp app(open_loading_only, Manifest::Application,
                    [](auto& backend) { backend.fail_create_window("main", "no more windows"); });
    // The clock starts before the helper, so the limit below also includes the wait for the
    // loading window.
    const auto started = std::chrono::steady_clock::now();
    run_open_workbench(app, false);
    auto& ui = app.ui();
    ASSERT_TRUE(ui.wait_until([&] { return !ui.scripts("loading").empty(); }));
    // Well below the pause earlier start-up failures get.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_EQ(ui.scripts("loading"),
              std::vector<std::string>{status_script("无法打开工作台：no more windows")});
    EXPECT_TRUE(ui.has_window("loading"));
    EXPECT_FALSE(ui.has_window("main"));
    // No window at all may have been closed, so "loading" cannot have been closed and opened
    // again.
    EXPECT_TRUE(ui.events(EventKind::Close).empty());
}

TEST(OpenWorkbench, ShowsARefusedCapabilityAndOpensNoWindow) {
    // Without the application's permission manifest the grant cannot resolve.
    RecordedApp app(open_loading_only, Manifest::Empty);
    run_open_workbench(app, false);
    auto& ui = app.ui();
    ASSERT_TRUE(ui.wait_until([&] { return !ui.scripts("loading").empty(); }));
    const auto scripts = ui.scripts("loading");
    // Stops the test before scripts[0] is read from an empty list.
    ASSERT_EQ(scripts.size(), 1u);
    std::string expected_start = status_script("无法打开工作台：");
    expected_start.pop_back();  // the closing quotation mark; the framework's text follows
    EXPECT_TRUE(scripts[0].starts_with(expected_start)) << scripts[0];
    // The prefix plus a closing quotation mark is exactly one character longer than
    // expected_start, so anything beyond that is text from the framework.
    EXPECT_GT(scripts[0].size(), expected_start.size() + 1) << "the framework's text is missing";
    EXPECT_FALSE(ui.has_window("main"));
    EXPECT_TRUE(ui.has_window("loading"));
}

TEST(OpenWorkbench, GrantsTheGatewayOriginInMainOnly) {
    RecordedApp app(open_loading_only);
    run_open_workbench(app, false);
    auto& ui = app.ui();
    ASSERT_TRUE(ui.wait_for_window("main"));

    const auto allowed = ui.invoke("main", "notification_take_target").get();
    EXPECT_TRUE(allowed.ok) << allowed.json_text;
    // "null" is the fixture handler's answer, which shows that the call passed the access check
    // and reached the handler.
    EXPECT_EQ(allowed.json_text, "null");
    // The page has another path and a query, which must not matter because the grant goes by
    // origin.
    const auto deeper =
        ui.invoke_from("main", "http://127.0.0.1:4310/inbox?x=1", "notification_status").get();
    EXPECT_TRUE(deeper.ok) << deeper.json_text;

    // The first three rows keep the window and change the page's origin. The last keeps the
    // granted address and changes the window, so it fails only if the grant is not tied to "main".
    const struct {
        const char* label;
        const char* page;
    } refused[] = {
        {"main", "http://127.0.0.1:4311/"},        // same host, another port
        {"main", "http://localhost:4310/"},        // another host name for the same machine
        {"main", "tovin://localhost/index.html"},  // the application's own page
        {"loading", "http://127.0.0.1:4310/"},     // another window
    };
    for (const auto& call : refused) {
        const auto reply = ui.invoke_from(call.label, call.page, "notification_take_target").get();
        EXPECT_FALSE(reply.ok) << call.label << " " << call.page;
        // The full text is compared so that a refusal for some other reason does not pass as an
        // access refusal.
        EXPECT_EQ(reply.value(), "Command notification_take_target not allowed by ACL")
            << call.label << " " << call.page;
    }
}

TEST(NotificationPreferences, DefaultsUntilStoredThenStoredValues) {
    using platform::foundation::make_ns_string;
    using platform::foundation::NSUserDefaults;
    using platform::objc::adopt;
    // This read needs the keys to be unset, so it comes before anything is stored.
    EXPECT_EQ(
        read_notification_preferences(),
        (nlohmann::json{{"enabled", true}, {"everything", false}, {"muteNewMessages", false}}));

    auto defaults = adopt(NSUserDefaults::standardUserDefaults());
    auto enabled = adopt(make_ns_string("notification.enabled"));
    auto mute = adopt(make_ns_string("notification.muteNewMessages"));
    // "enabled" defaults to true, so storing false shows that a stored false is not taken for a
    // missing value. "everything" stays unset and must keep its default beside the stored keys.
    defaults->setBool_forKey(false, enabled.get());
    defaults->setBool_forKey(true, mute.get());
    EXPECT_EQ(
        read_notification_preferences(),
        (nlohmann::json{{"enabled", false}, {"everything", false}, {"muteNewMessages", true}}));
    // Removing the keys restores the defaults for tests that compare kDefaultScript. The checks
    // above are EXPECT, so this runs even when one of them fails.
    defaults->removeObjectForKey(enabled.get());
    defaults->removeObjectForKey(mute.get());
}

}  // namespace
}  // namespace tovin_desktop
