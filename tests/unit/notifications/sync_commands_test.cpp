/*
 * Drives the commands that answer at once, notification_take_target and
 * notification_set_preference, through invoke_handler as a page call would. call_now builds the
 * call, checks that it was accepted and answered exactly once, and returns the answer for the test
 * to compare. The TakeTarget tests fill the PendingTarget state directly and read it back by
 * command. The SetPreference tests send names and values and then look in the user defaults for
 * what was, or was not, written.
 */
#include <gtest/gtest.h>

#include <string>

#include "notifications/dispatcher.hpp"
#include "notifications/pending_target.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/retained.hpp"
#include "support/test_app.hpp"
#include "support/test_calls.hpp"

namespace tovin_desktop::notifications {
namespace {

using nlohmann::json;
using notification_tests::Answer;
using platform::foundation::make_ns_string;
using platform::foundation::NSString;
using platform::foundation::NSUserDefaults;
using platform::objc::Retained;

// Runs a synchronous command; it must be answered before the handler returns.
Answer call_now(const framework::AppHandle& app, std::string command,
                framework::InvokeBody body = json::object()) {
    auto test = notification_tests::make_call(app, std::move(command), std::move(body));
    EXPECT_TRUE(invoke_handler(std::move(test.call)));
    // A zero timeout only polls, so an answer that arrives later from another thread fails here.
    EXPECT_EQ(test.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // The future shows just the first answer; the counter also catches a second one.
    EXPECT_EQ(*test.sends, 1);
    return test.answer.get();
}

class TakeTarget : public testing::Test {
  protected:
    // GoogleTest makes a new fixture object for each test, so every test has its own application
    // and starts with an empty slot.
    notification_tests::TestApp app = notification_tests::build_test_app();

    // The same object the command handler finds through the application, so a test can fill or
    // inspect the slot without a command.
    PendingTarget& pending() { return app.handle().state<PendingTarget>(); }
    std::string take() {
        Answer answer = call_now(app.handle(), "notification_take_target");
        EXPECT_TRUE(answer.ok);
        return answer.json_text;
    }
};

TEST_F(TakeTarget, AnswersNullWhenNothingIsStored) {
    EXPECT_EQ(take(), "null");
}

TEST_F(TakeTarget, EmptiesTheSlot) {
    replace_pending_target(pending(), json{{"room", 7}});
    EXPECT_EQ(take(), R"({"room":7})");
    // The first take removed the target, so the second finds nothing.
    EXPECT_EQ(take(), "null");
}

TEST_F(TakeTarget, TheLastClickWins) {
    replace_pending_target(pending(), json("first"));
    replace_pending_target(pending(), json("second"));
    EXPECT_EQ(take(), R"("second")");
    // The slot holds one target and is no queue: "first" was overwritten and does not come back
    // after "second" is taken.
    EXPECT_EQ(take(), "null");
}

TEST_F(TakeTarget, StoredNullIsAnsweredAsNull) {
    replace_pending_target(pending(), json(nullptr));
    EXPECT_EQ(take(), "null");
    // The text "null" would also come from an empty slot, so the slot itself is checked to see
    // that the stored null was taken out.
    EXPECT_FALSE(pending().target.has_value());
}

TEST_F(TakeTarget, ObjectMembersComeOutSortedByKey) {
    // Members go in as b, a and y, x and come out as a, b and x, y, since nlohmann::json keeps
    // object keys in a sorted map; the array keeps its order.
    replace_pending_target(pending(), json::parse(R"({"b":{"y":1,"x":2},"a":[3,"é"]})"));
    EXPECT_EQ(take(), R"({"a":[3,"é"],"b":{"x":2,"y":1}})");
}

TEST_F(TakeTarget, IgnoresArguments) {
    replace_pending_target(pending(), json(1));
    // The body is raw bytes rather than a JSON object, and the command still succeeds because it
    // needs no argument.
    Answer answer =
        call_now(app.handle(), "notification_take_target", std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json_text, "1");
}

TEST(TakeTargetWithoutState, RejectsWithTheStateText) {
    auto app = notification_tests::build_test_app(notification_tests::Pending::NotManaged);
    Answer answer = call_now(app.handle(), "notification_take_target");
    EXPECT_FALSE(answer.ok);
    // The rejection travels as a JSON string, so value() parses it before the comparison with the
    // plain text.
    EXPECT_EQ(answer.value(),
              "state not managed for field `pending` on command `notification_take_target`. "
              "You must call `.manage()` before using this command");
}

// Each case starts with the three keys absent from the standard defaults.
class SetPreference : public testing::Test {
  protected:
    // The standard defaults outlive the fixture, so keys written by an earlier test would still be
    // there. The members are already constructed when SetUp runs.
    void SetUp() override {
        for (const char* key :
             {"notification.enabled", "notification.everything", "notification.muteNewMessages"}) {
            defaults->removeObjectForKey(Retained<NSString>(make_ns_string(key)).get());
        }
    }

    // Tells a missing key from a stored false, which boolForKey cannot do, as it returns false for
    // both.
    bool stored(const char* key) {
        return static_cast<bool>(Retained<platform::objc::Object>(
            defaults->objectForKey(Retained<NSString>(make_ns_string(key)).get())));
    }
    bool value_of(const char* key) {
        return defaults->boolForKey(Retained<NSString>(make_ns_string(key)).get());
    }

    notification_tests::TestApp app = notification_tests::build_test_app();
    Retained<NSUserDefaults> defaults{NSUserDefaults::standardUserDefaults()};
};

TEST_F(SetPreference, StoresEachKnownName) {
    struct Case {
        const char* name;
        bool value;
        const char* key;
    };
    // The order matters: "enabled" goes from false to true, which shows that a stored value is
    // replaced, and "muteNewMessages" is sent twice to show that repeating a value is accepted.
    for (const Case& c : {Case{"enabled", false, "notification.enabled"},
                          Case{"enabled", true, "notification.enabled"},
                          Case{"everything", true, "notification.everything"},
                          Case{"muteNewMessages", true, "notification.muteNewMessages"},
                          Case{"muteNewMessages", true, "notification.muteNewMessages"}}) {
        // The unknown member "extra" must not make the call fail.
        Answer answer = call_now(app.handle(), "notification_set_preference",
                                 json{{"name", c.name}, {"value", c.value}, {"extra", 1}});
        EXPECT_TRUE(answer.ok) << c.name;
        EXPECT_EQ(answer.json_text, "null");
        EXPECT_TRUE(stored(c.key)) << c.key;
        EXPECT_EQ(value_of(c.key), c.value) << c.key;
    }
}

TEST_F(SetPreference, TheValueReachesTheDefaultsFile) {
    call_now(app.handle(), "notification_set_preference",
             json{{"name", "everything"}, {"value", true}});
    // A second object over the same domain reads the file afresh.
    Retained<NSString> domain(make_ns_string(defaults->domain()));
    Retained<NSUserDefaults> reread(NSUserDefaults::initWithSuiteName(domain.get()));
    // Stops the test here on null, since the lines below dereference it.
    ASSERT_TRUE(reread);
    Retained<NSString> key(make_ns_string("notification.everything"));
    EXPECT_TRUE(Retained<platform::objc::Object>(reread->objectForKey(key.get())));
    EXPECT_TRUE(reread->boolForKey(key.get()));
}

TEST_F(SetPreference, RejectsWithoutWriting) {
    const std::string name_prefix =
        "invalid args `name` for command `notification_set_preference`: ";
    const std::string value_prefix =
        "invalid args `value` for command `notification_set_preference`: ";
    // The body to send and the exact rejection text expected for it.
    struct Case {
        framework::InvokeBody body;
        std::string text;
    };
    // Where both arguments are absent the error speaks of `name`, so that one is read first. An
    // array is not matched by position, and the bytes "{}" are refused as a bytes payload rather
    // than parsed as JSON.
    const Case cases[] = {
        {json::object(),
         name_prefix + "command notification_set_preference missing required key name"},
        {json{{"value", "yes"}},
         name_prefix + "command notification_set_preference missing required key name"},
        {json::array({"enabled", true}),
         name_prefix + "command notification_set_preference missing required key name"},
        {std::vector<std::uint8_t>{'{', '}'},
         name_prefix + "command notification_set_preference expected a value for key name but "
                       "the IPC call used a bytes payload"},
        {json{{"name", 1}, {"value", true}},
         name_prefix + "invalid type: integer `1`, expected a string"},
        {json{{"name", nullptr}, {"value", true}},
         name_prefix + "invalid type: null, expected a string"},
        {json{{"name", "enabled"}},
         value_prefix + "command notification_set_preference missing required key value"},
        {json{{"name", "enabled"}, {"value", "true"}},
         value_prefix + "invalid type: string \"true\", expected a boolean"},
        {json{{"name", "enabled"}, {"value", 1}},
         value_prefix + "invalid type: integer `1`, expected a boolean"},
        // Both arguments are read before the name is checked.
        {json{{"name", "Enabled"}}, value_prefix +
                                        "command notification_set_preference missing required "
                                        "key value"},
        {json{{"name", "Enabled"}, {"value", true}}, "未知的通知设置"},
        {json{{"name", "enabled "}, {"value", true}}, "未知的通知设置"},
        {json{{"name", "notification.enabled"}, {"value", false}}, "未知的通知设置"},
        {json{{"name", ""}, {"value", false}}, "未知的通知设置"},
    };
    for (const Case& c : cases) {
        Answer answer = call_now(app.handle(), "notification_set_preference", c.body);
        EXPECT_FALSE(answer.ok) << c.text;
        EXPECT_EQ(answer.value(), c.text);
    }
    // Checked once after the loop: no case removes a key, so a write to one of these by any case
    // would still show. Testing for presence also catches a stored false.
    EXPECT_FALSE(stored("notification.enabled"));
    EXPECT_FALSE(stored("notification.everything"));
    EXPECT_FALSE(stored("notification.muteNewMessages"));
}

}  // namespace
}  // namespace tovin_desktop::notifications
