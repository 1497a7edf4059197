/*
 * Follows a click on a notification back to the page that posted it. The fake server reports the
 * action, the main window is brought forward and told of it by a script, and the page then fetches
 * the target with notification_take_target. One target is held at a time: a later click replaces
 * it and a take empties it. Clicks are handled asynchronously, so the tests wait for the recorded
 * window work, or call settle(), before they take.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "running_app.hpp"
#include "support/fake_notification_backend.hpp"
#include "support/test_app.hpp"

namespace notification_tests {
namespace {

using nlohmann::json;

// The event carries no target; the page has to ask for it after hearing the event.
const std::string kOpenEvent = "window.dispatchEvent(new Event('tovin-notification-open'))";
// The order matters, as the tests compare the recorded steps one by one.
const std::vector<std::string> kReveal = {"unminimize", "focus", kOpenEvent};

// Each test gets a new fixture object. The fake centre is therefore installed while the object is
// constructed, before SetUp() and before an application starts, and the tag counter begins at 0
// again.
class NotificationClick : public testing::Test {
  protected:
    void SetUp() override { use_main_bundle(Bundle::WithIdentifier); }
    void TearDown() override { remove_fake_centre(); }

    // Posts from the page and answers the server's id for the notification.
    std::uint32_t post(RunningApp& app, const json& target) {
        // The counter gives each post its own tag ("chat-1", "chat-2"), so two notifications in
        // one test do not share one.
        auto reply = app.page_call("main", "notification_post",
                                   json{{"tag", "chat-" + std::to_string(++posted)},
                                        {"title", "新消息"},
                                        {"body", "你好"},
                                        {"target", target}});
        EXPECT_TRUE(reply.ok) << reply.json_text;
        // This is the id of the newest notification, so it has to be read before anything else is
        // posted.
        return fake.backend->last_id();
    }

    std::string take(RunningApp& app, const std::string& window = "main") {
        auto reply = app.page_call(window, "notification_take_target");
        EXPECT_TRUE(reply.ok) << reply.json_text;
        return reply.json_text;
    }

    FakeCentre fake = install_fake_centre();
    int posted = 0;
};

TEST_F(NotificationClick, RevealsMainAndHandsThePageTheTarget) {
    RunningApp app = start_app(MainWindow::Open);
    json target = json::object();
    target["thread"] = "t-1";
    target["kind"] = "reply";
    std::uint32_t id = post(app, target);

    fake.backend->invoke_action(id, "default");
    // A reveal is recorded in three steps. Comparing before the third has arrived could see only
    // part of the list.
    ASSERT_TRUE(app.ui->wait_until([&] { return app.main_window_work().size() >= 3; }));
    EXPECT_EQ(app.main_window_work(), kReveal);
    // nlohmann::json keeps object keys sorted, so "kind" comes before "thread" although it was
    // added second.
    EXPECT_EQ(take(app), R"({"kind":"reply","thread":"t-1"})");
    // The first take emptied the slot.
    EXPECT_EQ(take(app), "null");
}

TEST_F(NotificationClick, NullTargetIsStoredAndAnnounced) {
    RunningApp app = start_app(MainWindow::Open);
    std::uint32_t id = post(app, nullptr);
    fake.backend->invoke_action(id, "default");
    // A stored null and an empty slot both read as "null", so the window work is the only sign
    // here that the click was handled.
    ASSERT_TRUE(app.ui->wait_until([&] { return app.main_window_work().size() >= 3; }));
    EXPECT_EQ(take(app), "null");
}

TEST_F(NotificationClick, TwoClicksBeforeATakeLeaveTheSecondTarget) {
    RunningApp app = start_app(MainWindow::Open);
    std::uint32_t first = post(app, "first");
    std::uint32_t second = post(app, "second");
    fake.backend->invoke_action(first, "default");
    fake.backend->invoke_action(second, "default");
    // Two clicks of three steps each make six entries.
    ASSERT_TRUE(app.ui->wait_until([&] { return app.main_window_work().size() >= 6; }));
    std::vector<std::string> twice = kReveal;
    twice.insert(twice.end(), kReveal.begin(), kReveal.end());
    EXPECT_EQ(app.main_window_work(), twice);
    // The reply is JSON text, so a string target comes with its quotes.
    EXPECT_EQ(take(app), R"("second")");
    EXPECT_EQ(take(app), "null");
}

TEST_F(NotificationClick, BeforeMainExistsTheTargetWaits) {
    RunningApp app = start_app(MainWindow::Absent);
    auto reply = app.page_call("loading", "notification_post",
                               json{{"tag", "t"}, {"title", "t"}, {"body", "b"}, {"target", 42}});
    ASSERT_TRUE(reply.ok) << reply.json_text;
    fake.backend->invoke_action(fake.backend->last_id(), "default");
    // Without a main window there is no recorded work to wait for, so the test settles the backend
    // instead.
    fake.backend->settle();
    // The reveal ran (or was refused) on the main thread before this call is answered.
    EXPECT_EQ(take(app, "loading"), "42");
    EXPECT_TRUE(app.main_window_work().empty());
    EXPECT_TRUE(app.ui->events(framework::recording::EventKind::Unminimize).empty());
}

TEST_F(NotificationClick, ADismissalChangesNothing) {
    RunningApp app = start_app(MainWindow::Open);
    std::uint32_t id = post(app, "kept");
    fake.backend->invoke_action(id, "default");
    // The first click has to be finished before the second notification is dismissed; otherwise
    // its late steps could be mistaken for an effect of the dismissal.
    ASSERT_TRUE(app.ui->wait_until([&] { return app.main_window_work().size() >= 3; }));
    std::uint32_t other = post(app, "ignored");
    fake.backend->close(other, platform::un::CloseReason::DismissedByUser);
    fake.backend->settle();
    // Closing a notification is not an action on it: the slot still holds the clicked target, and
    // the work list stays at three entries.
    EXPECT_EQ(take(app), R"("kept")");
    EXPECT_EQ(app.main_window_work(), kReveal);
}

}  // namespace
}  // namespace notification_tests
