/*
 * Takes one notification through a private D-Bus bus with a mock server: permission, post, the
 * Notify call as the server saw it, the click signal, and the target handed back to the page. The
 * bus and the mock have to run before the application first uses notifications, because the
 * connection is chosen at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbus/private_bus.hpp"
#include "running_app.hpp"
#include "support/test_app.hpp"

namespace notification_tests {
namespace {

using nlohmann::json;

// The process's notification centre talks to the session bus named in the
// environment when it is first used, so this test gets a process of its own.
TEST(NotificationsOverDbus, PostReachesTheServerAndItsClickRevealsMain) {
    auto bus = test_support::PrivateBus::start();
    // A machine on which the bus or the mock cannot be started skips the test instead of failing
    // it.
    if (!bus) {
        GTEST_SKIP() << bus.error();
    }
    if (auto mock = (*bus)->start_notification_daemon("actions body body-markup"); !mock) {
        GTEST_SKIP() << mock.error();
    }
    use_main_bundle(Bundle::WithIdentifier);
    RunningApp app = start_app(MainWindow::Open);

    // The status is read on both sides of the request, which shows that the request is what turns
    // "default" into "granted".
    EXPECT_EQ(app.page_call("main", "notification_status").value(), "default");
    auto request = app.page_call("main", "notification_request");
    ASSERT_TRUE(request.ok) << request.json_text;
    EXPECT_EQ(request.json_text, "null");
    EXPECT_EQ(app.page_call("main", "notification_status").value(), "granted");

    json target = json::object();
    target["thread"] = "t-9";
    target["at"] = 12;
    auto post = app.page_call(
        "main", "notification_post",
        json{{"tag", "chat-9"}, {"title", "新消息"}, {"body", "你好，世界"}, {"target", target}});
    ASSERT_TRUE(post.ok) << post.json_text;
    EXPECT_EQ(post.json_text, "null");

    auto calls = (*bus)->notify_calls();
    // The click emitted below names id 1, the first notification of this fresh server, so there
    // must be exactly one.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "新消息");
    EXPECT_EQ(calls[0].body, "你好，世界");
    // Actions travel as a flat list of key and label in turn. One action therefore takes two
    // entries, and the first is its key.
    ASSERT_GE(calls[0].actions.size(), 2u);
    EXPECT_EQ(calls[0].actions[0], "default");

    (*bus)->mock_emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
    // The signal arrives over the bus some time after it is emitted, so the reveal has to be
    // waited for.
    ASSERT_TRUE(app.ui->wait_until([&] { return app.main_window_work().size() >= 3; }));
    EXPECT_EQ(
        app.main_window_work(),
        (std::vector<std::string>{"unminimize", "focus",
                                  "window.dispatchEvent(new Event('tovin-notification-open'))"}));
    auto taken = app.page_call("main", "notification_take_target");
    ASSERT_TRUE(taken.ok);
    // The keys come back sorted, "at" before "thread", whatever order they were added in.
    EXPECT_EQ(taken.json_text, R"({"at":12,"thread":"t-9"})");
}

}  // namespace
}  // namespace notification_tests
