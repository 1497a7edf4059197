/*
 * Tests the notification commands from the page's call to its answer, with a fake notification
 * centre in place of the system's. The early tests take the pieces alone: the mapping of settings
 * to a word, the copying of error texts, and the completion handlers that feed a reply queue. The
 * fixture tests then send whole commands through the invoke handler and compare the answer with
 * what the fake was asked to show. Each reply travels from a completion handler through a queue to
 * a suspended coroutine, so a handler that is dropped uncalled must also lead to an answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/async/runtime.hpp"
#include "notifications/completion_handlers.hpp"
#include "notifications/dispatcher.hpp"
#include "notifications/reply_channel.hpp"
#include "platform/foundation/ns_error.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/settings.hpp"
#include "support/fake_notification_backend.hpp"
#include "support/test_app.hpp"
#include "support/test_calls.hpp"

namespace tovin_desktop::notifications {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using notification_tests::Answer;
using notification_tests::NotifyMode;
using platform::foundation::NSError;
using platform::objc::Retained;

// A complete set of arguments for a post. Tests that need a variation copy it and change single
// keys.
const json kPost = {
    {"tag", "chat-7"}, {"title", "新消息"}, {"body", "你好"}, {"target", {{"room", 7}}}};

// Starts an asynchronous command the way the framework does and waits for the page's answer.
Answer call(const framework::AppHandle& app, std::string command,
            framework::InvokeBody body = json::object()) {
    auto test = notification_tests::make_call(app, std::move(command), std::move(body));
    EXPECT_TRUE(invoke_handler(std::move(test.call)));
    auto answer = notification_tests::wait_answer(test.answer);
    EXPECT_TRUE(answer.has_value()) << "no answer";
    // The failed check above does not stop the test, so a missing answer becomes a default one
    // instead of an access to an empty optional.
    return answer.value_or(Answer{});
}

// The outcome of waiting on a reply queue, on the async run time.
template <class Item>
std::optional<Item> receive(framework::async::Receiver<Item> receiver) {
    // The coroutine takes its receiver and promise as parameters, not captures, because it
    // outlives the lambda object that started it.
    auto promise = std::make_shared<std::promise<std::optional<Item>>>();
    auto future = promise->get_future();
    framework::async::spawn_command_task(
        [](framework::async::Receiver<Item> receiver,
           std::shared_ptr<std::promise<std::optional<Item>>> promise) -> asio::awaitable<void> {
            auto wait = take_reply(std::move(receiver));
            promise->set_value(co_await std::move(wait));
        }(std::move(receiver), promise));
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
    return future.get();
}

TEST(NotificationAuthorization, MapsStatusAndAlertStyle) {
    struct Case {
        std::int64_t status;
        std::int64_t alert_style;
        std::string_view word;
    };
    // Status 0 gives "default" and 1 gives "denied" whatever the alert style, and 3 stays "quiet"
    // even with style 2. For the other values listed, 9 and -1 included, style 0 gives "quiet" and
    // a higher style "granted".
    const Case cases[] = {
        {0, 0, "default"}, {0, 2, "default"}, {1, 0, "denied"},   {1, 1, "denied"},
        {3, 0, "quiet"},   {3, 2, "quiet"},   {2, 0, "quiet"},    {4, 0, "quiet"},
        {2, 1, "granted"}, {2, 2, "granted"}, {4, 1, "granted"},  {5, 1, "granted"},
        {9, 2, "granted"}, {9, 0, "quiet"},   {-1, 1, "granted"},
    };
    for (const Case& c : cases) {
        Retained<platform::un::UNNotificationSettings> settings(
            platform::un::UNNotificationSettings::withStatus(c.status, c.alert_style));
        EXPECT_EQ(authorization_word(notification_authorization(*settings)), c.word)
            << c.status << "/" << c.alert_style;
    }
}

TEST(ErrorText, CopiesTheWholeDescription) {
    // No error object means no text at all, which is kept apart from an error whose text is empty.
    EXPECT_EQ(error_text(nullptr), std::nullopt);
    // The length is given because a NUL sits in the middle: two characters of 3 bytes, the NUL,
    // and two more of 3 bytes make 13. Copying it as a C string would stop after 6.
    const std::string description("拒绝\0之后", 13);
    Retained<NSError> error(NSError::withDescription(description));
    EXPECT_EQ(error_text(error.get()), description);
}

TEST(ReplyChannel, ClosesWhenTheHandlerIsReleasedUncalled) {
    auto channel = ReplyChannel<NotificationAuthorization>::create();
    // The sender moves into the handler, so the handler's life decides how long the queue stays
    // open.
    auto* handler = notification_settings_reply(std::move(channel.sender));
    platform::objc::release_block(handler);
    // An empty result says that no answer came, which differs from an answer that carries an
    // error.
    EXPECT_EQ(receive(std::move(channel.receiver)), std::nullopt);
}

TEST(ReplyChannel, TheFirstAnswerStands) {
    auto channel = ReplyChannel<SystemOutcome>::create();
    auto* handler = post_reply(std::move(channel.sender));
    Retained<NSError> error(NSError::withDescription("first"));
    handler->invoke(error.get());
    // A null error stands for success. If this second call could replace the first, the outcome
    // below would hold a value instead of "first".
    handler->invoke(nullptr);
    auto outcome = receive(std::move(channel.receiver));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, std::unexpected(std::string("first")));
    // Nobody waits any more: further answers go nowhere.
    handler->invoke(nullptr);
    // The test created the block and gives up its reference here, once the last call has been
    // made.
    platform::objc::release_block(handler);
}

TEST(ReplyChannel, AuthorizationSucceedsAlsoWhenRefused) {
    auto channel = ReplyChannel<SystemOutcome>::create();
    auto* handler = authorization_reply(std::move(channel.sender));
    // Refused by the user, yet without an error. The outcome records whether the system could
    // handle the request; the user's decision is left to the status query.
    handler->invoke(false, nullptr);
    platform::objc::release_block(handler);
    auto outcome = receive(std::move(channel.receiver));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->has_value());
}

// Gives each test a new application and a new fake centre, with a main bundle that has an
// identifier, which the commands need before they talk to the centre.
class AsyncCommands : public testing::Test {
  protected:
    void SetUp() override {
        // Set before every test, because one test below switches to having no bundle.
        notification_tests::use_main_bundle(notification_tests::Bundle::WithIdentifier);
    }
    void TearDown() override { notification_tests::remove_fake_centre(); }

    notification_tests::TestApp app = notification_tests::build_test_app();
    // Members are built in this order before SetUp runs, and destroyed in reverse after TearDown
    // has removed the fake centre.
    notification_tests::FakeCentre fake = notification_tests::install_fake_centre();
};

TEST_F(AsyncCommands, WithoutBundleIdentifierNothingReachesTheCentre) {
    notification_tests::use_main_bundle(notification_tests::Bundle::None);
    const json centre_text = "请从 Tovin.app 启动以使用 macOS 通知";
    for (const char* command :
         {"notification_status", "notification_request", "notification_post"}) {
        // All three commands get the same full arguments, so the failure can come from the missing
        // bundle alone.
        Answer answer = call(app.handle(), command, kPost);
        EXPECT_FALSE(answer.ok) << command;
        EXPECT_EQ(answer.value(), centre_text) << command;
    }
    // Bad arguments are reported before the centre is looked for.
    Answer answer = call(app.handle(), "notification_post", json{{"title", "t"}});
    EXPECT_EQ(answer.value(),
              "invalid args `tag` for command `notification_post`: command "
              "notification_post missing required key tag");
    EXPECT_TRUE(fake.backend->shown().empty());
}

TEST_F(AsyncCommands, RequestThenStatus) {
    EXPECT_EQ(call(app.handle(), "notification_status").value(), "default");
    // The command takes no arguments, so an unknown key does no harm.
    Answer request = call(app.handle(), "notification_request", json{{"ignored", 1}});
    EXPECT_TRUE(request.ok);
    // Success without a value reaches the page as JSON null.
    EXPECT_EQ(request.json_text, "null");
    // A bytes payload is accepted too, as no key is ever looked up in it. The word has changed
    // from "default" to "granted" through the request above.
    EXPECT_EQ(call(app.handle(), "notification_status", std::vector<std::uint8_t>{1}).value(),
              "granted");
}

TEST_F(AsyncCommands, RequestPassesTheSystemErrorOn) {
    fake.backend->set_probe_answer(std::unexpected(std::string("no server")));
    Answer request = call(app.handle(), "notification_request");
    EXPECT_FALSE(request.ok);
    // The page gets this fixed text and not the "no server" of the probe.
    EXPECT_EQ(request.value(), "没有可用的桌面通知服务");
    // A failed request must leave the status as it was.
    EXPECT_EQ(call(app.handle(), "notification_status").value(), "default");
}

TEST_F(AsyncCommands, PostShowsTitleBodyAndSound) {
    json post = kPost;
    // Built with an explicit length of 3, so that the NUL between the letters is part of the title
    // and has to survive the whole way.
    post["title"] = std::string("a\0b", 3);
    post["body"] = "";
    post["extra"] = "ignored";
    Answer answer = call(app.handle(), "notification_post", post);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json_text, "null");
    auto shown = fake.backend->shown();
    // Has to stop the test when nothing was shown, since the next lines index the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, std::string("a\0b", 3));
    EXPECT_EQ(shown[0].body, "");
    EXPECT_TRUE(shown[0].play_sound);
}

TEST_F(AsyncCommands, PostReadsItsArgumentsInOrder) {
    // The key appears twice in the text, in backquotes near the start and bare at the end.
    auto missing = [](const char* key) {
        return std::string("invalid args `") + key +
               "` for command `notification_post`: command "
               "notification_post missing required key " +
               key;
    };
    struct Case {
        framework::InvokeBody body;
        std::string text;
    };
    // Arguments are read as tag, title, body, target, and the first bad one is reported. With tag
    // alone, body and target are missing too, but the text names title. A JSON string has no keys
    // and so counts as lacking tag, while a bytes payload has a wording of its own, even when its
    // bytes spell "{}".
    const Case cases[] = {
        {json::object(), missing("tag")},
        {json{{"title", "t"}, {"body", "b"}, {"target", 1}}, missing("tag")},
        {json("not an object"), missing("tag")},
        {std::vector<std::uint8_t>{'{', '}'},
         "invalid args `tag` for command `notification_post`: command notification_post expected "
         "a value for key tag but the IPC call used a bytes payload"},
        {json{{"tag", 1}},
         "invalid args `tag` for command `notification_post`: invalid type: "
         "integer `1`, expected a string"},
        {json{{"tag", "t"}}, missing("title")},
        {json{{"tag", "t"}, {"title", false}},
         "invalid args `title` for command `notification_post`: invalid type: boolean `false`, "
         "expected a string"},
        {json{{"tag", "t"}, {"title", "t"}, {"body", json::array()}},
         "invalid args `body` for command `notification_post`: invalid type: sequence, expected "
         "a string"},
        {json{{"tag", "t"}, {"title", "t"}, {"body", "b"}}, missing("target")},
    };
    for (const Case& c : cases) {
        Answer answer = call(app.handle(), "notification_post", c.body);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value(), c.text);
    }
    // None of the rows may get as far as posting, not even the one that lacks nothing but its
    // target.
    EXPECT_TRUE(fake.backend->shown().empty());
}

TEST_F(AsyncCommands, PostPassesTheSystemErrorOn) {
    fake.backend->set_notify_mode(NotifyMode::Fail, "通知服务器出错");
    Answer answer = call(app.handle(), "notification_post", kPost);
    EXPECT_FALSE(answer.ok);
    // The text given to the fake arrives unchanged, unlike the probe error of a request.
    EXPECT_EQ(answer.value(), "通知服务器出错");
}

TEST_F(AsyncCommands, PostWhoseHandlerIsDroppedUnanswered) {
    // The fake releases the handler without calling it. That closes the reply queue, and the
    // command answers with a text of its own instead of waiting for ever.
    fake.backend->set_notify_mode(NotifyMode::Drop);
    Answer answer = call(app.handle(), "notification_post", kPost);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value(), "无法发送 macOS 通知");
}

// Every waiting post is suspended, not parked on a worker thread: with far
// more calls waiting than the pool has threads, the pool still runs new work,
// and every call settles once the server answers.
TEST_F(AsyncCommands, ManyWaitingPostsHoldNoThread) {
    constexpr std::size_t kCalls = 1000;
    // The fake keeps the handlers until answer_held(), so each post stays suspended at the same
    // point.
    fake.backend->set_notify_mode(NotifyMode::Hold);
    std::vector<std::future<Answer>> answers;
    for (std::size_t i = 0; i < kCalls; ++i) {
        json post = kPost;
        // Tags run from "tag-0" to "tag-999", so no two posts share one.
        post["tag"] = "tag-" + std::to_string(i);
        auto test = notification_tests::make_call(app.handle(), "notification_post", post);
        // Started directly and not through call(), which would wait for the first answer, and that
        // answer cannot come yet.
        ASSERT_TRUE(invoke_handler(std::move(test.call)));
        answers.push_back(std::move(test.answer));
    }
    // Waits up to about ten seconds for all posts to reach the fake; the checks below mean nothing
    // before that.
    for (int i = 0; i < 1000 && fake.backend->held() < kCalls; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(fake.backend->held(), kCalls);
    // With as many workers as calls, posts that block their thread would pass unnoticed.
    ASSERT_LT(framework::async::worker_count(), kCalls);

    std::promise<void> ran;
    framework::async::spawn_command_task([](std::promise<void>& ran) -> asio::awaitable<void> {
        ran.set_value();
        co_return;
    }(ran));
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    for (auto& answer : answers) {
        // A zero wait is a plain poll: no call may have settled while its handler is held.
        ASSERT_EQ(answer.wait_for(0s), std::future_status::timeout);
    }

    fake.backend->answer_held();
    for (auto& answer : answers) {
        auto settled = notification_tests::wait_answer(answer);
        ASSERT_TRUE(settled.has_value());
        EXPECT_TRUE(settled->ok);
        EXPECT_EQ(settled->json_text, "null");
    }
}

}  // namespace
}  // namespace tovin_desktop::notifications
