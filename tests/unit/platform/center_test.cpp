// The centre's own rules, against a notification server stand-in that answers at once.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notifications/clicked_response.hpp"
#include "notifications/test_request.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/user_notifications.hpp"
#include "temp_folder.hpp"

namespace foundation = platform::foundation;
namespace objc = platform::objc;
namespace un = platform::un;
using objc::Retained;

namespace {

// Shared by the test and the fake backend. The centre takes sole ownership of the backend, so this
// log is how a test still reaches it to change its answers and read what was sent.
struct ServerLog {
    // The callbacks that the centre installs through set_signals. Tests call them directly to play
    // the part of the server.
    un::NotificationSignals signals;
    std::vector<un::NotificationPayload> notified;
    bool answers = true;
    // When set, notify fails with this text and records nothing in notified.
    std::optional<std::string> notify_error;
    // The first new notification gets 100, the next 101. A replacement keeps its old id and uses
    // up no number.
    std::uint32_t next_id = 100;
};

// Runs every callback before the call returns, with no thread or event loop. The tests depend on
// this: they read results straight after a call, and their blocks capture local variables by
// reference.
class FakeBackend final : public un::NotificationBackend {
  public:
    explicit FakeBackend(std::shared_ptr<ServerLog> log) : log_(std::move(log)) {}
    void run(std::function<void()> work) override { work(); }
    void set_signals(un::NotificationSignals signals) override {
        log_->signals = std::move(signals);
    }
    void probe_server(std::function<void(std::expected<void, std::string>)> done) override {
        if (log_->answers) {
            done({});
        } else {
            done(std::unexpected("The name is not activatable"));
        }
    }
    void notify(const un::NotificationPayload& payload,
                std::function<void(std::expected<std::uint32_t, std::string>)> done) override {
        if (log_->notify_error) {
            done(std::unexpected(*log_->notify_error));
            return;
        }
        log_->notified.push_back(payload);
        // A replacement answers with the id it was given, as a notification server does. After
        // "chat" got 100 and "other" 101, a second "chat" that replaces 100 answers 100, and
        // next_id stays at 102.
        done(payload.replaces_id != 0 ? payload.replaces_id : log_->next_id++);
    }

  private:
    std::shared_ptr<ServerLog> log_;
};

// What the delegate saw.
std::vector<test_support::ClickedResponse> responses;
std::optional<std::uint64_t> present_options;  // nullopt: never calls its completion

// Installed as a method implementation, so the first two parameters are the receiver and the
// selector. With present_options empty it returns without invoking the completion, which plays a
// delegate that never answers.
void will_present(objc::id, objc::SEL, un::UNUserNotificationCenter*, un::UNNotification*,
                  objc::Block<void(std::uint64_t)>* completion) {
    if (present_options)
        completion->invoke(*present_options);
}

// Reads the response into plain values before completing, so the tests can compare them after the
// response object is gone.
void did_receive(objc::id, objc::SEL, un::UNUserNotificationCenter*,
                 un::UNNotificationResponse* response, objc::Block<void()>* completion) {
    responses.push_back(test_support::read_clicked_response(response));
    completion->invoke();
}

// The class table lasts for the whole process, and a taken name cannot be allocated again, so a
// class made by an earlier test is reused. The name must therefore differ for each combination of
// the two flags, or a test would get a class with the wrong methods.
objc::Class delegate_class(std::string_view name, bool presents, bool receives) {
    if (objc::Class known = objc::objc_getClass(name))
        return known;
    objc::Class cls = objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), name, 0);
    if (presents) {
        // The encoding "v@:@@@?" reads as a void result, receiver, selector, two objects and a
        // block, which matches the parameters of will_present.
        objc::class_addMethod(cls, objc::sel_registerName(un::kWillPresentNotificationSelector),
                              reinterpret_cast<objc::IMP>(&will_present), "v@:@@@?");
    }
    if (receives) {
        objc::class_addMethod(cls,
                              objc::sel_registerName(un::kDidReceiveNotificationResponseSelector),
                              reinterpret_cast<objc::IMP>(&did_receive), "v@:@@@?");
    }
    objc::objc_registerClassPair(cls);
    return cls;
}

Retained<foundation::NSString> text(std::string_view value) {
    return Retained(foundation::make_ns_string(value));
}

// The target is JSON text, so "null" stands for no target and a string needs its own quotes, as in
// "\"d\"".
Retained<un::UNNotificationRequest> request(std::string_view identifier, std::string_view target,
                                            bool sound = true) {
    return test_support::make_test_request(
        identifier, "标题", "正文", target,
        sound ? test_support::Sound::Default : test_support::Sound::None);
}

// Gives each test a centre of its own with a fake server and a defaults suite below a temporary
// folder, so that a stored authorization does not carry over from one test to the next.
class Center : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        // The environment variable has to be set before the suite is opened, so that the suite is
        // looked up below the temporary folder and not in the user's own configuration.
        defaults_.reset(foundation::NSUserDefaults::initWithSuiteName(text("center-test").get()));
        center_.reset(un::UNUserNotificationCenter::createWithBackend(
            std::make_unique<FakeBackend>(log_), defaults_.get()));
        // These two are globals that the delegate functions use, so they outlive a fixture and
        // must be reset for each test. The value 26 is 16 + 8 + 2: banner, list and sound.
        responses.clear();
        present_options = 26;
    }
    void TearDown() override {
        // The centre goes first, while the defaults, the delegate and the temporary folder still
        // exist.
        center_.reset();
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // The name carries the flags: (true, false) gives "CenterTestDelegateP" and (false, true)
    // gives "CenterTestDelegateR". The fixture keeps its own reference to the delegate until after
    // the centre is gone.
    void use_delegate(bool presents, bool receives) {
        const std::string name =
            std::string("CenterTestDelegate") + (presents ? "P" : "") + (receives ? "R" : "");
        delegate_.reset(objc::objc_alloc(delegate_class(name, presents, receives)));
        center_->setDelegate(delegate_.get());
    }

    // Posts and answers the add completion's error text ("" for success). Fails the test unless
    // the completion ran exactly once.
    std::string post(un::UNNotificationRequest* r) {
        // The block writes to these locals by reference, so it must not run after this method
        // returns. The inline backend sees to that.
        int calls = 0;
        std::string error;
        auto* block = objc::make_block<void(foundation::NSError*)>([&](foundation::NSError* e) {
            ++calls;
            if (e != nullptr)
                error = Retained(e->localizedDescription())->view();
        });
        center_->addNotificationRequest_withCompletionHandler(r, block);
        // Drops the reference that make_block gave to this method; the count is checked only
        // afterwards.
        objc::release_block(block);
        EXPECT_EQ(calls, 1);
        return error;
    }

    std::pair<std::int64_t, std::int64_t> settings() {
        // No real status or style is expected to be -1, so a completion that does not run shows up
        // as a failed comparison.
        std::pair<std::int64_t, std::int64_t> answer{-1, -1};
        auto* block =
            objc::make_block<void(un::UNNotificationSettings*)>([&](un::UNNotificationSettings* s) {
                answer = {s->authorizationStatus(), s->alertStyle()};
            });
        center_->getNotificationSettingsWithCompletionHandler(block);
        objc::release_block(block);
        return answer;
    }

    platform_test::TempFolder folder_;
    std::shared_ptr<ServerLog> log_ = std::make_shared<ServerLog>();
    Retained<foundation::NSUserDefaults> defaults_;
    Retained<un::UNUserNotificationCenter> center_;
    Retained<objc::Object> delegate_;
};

// A failed probe leaves the status undetermined instead of denied, so a later request can still
// succeed. The same centre is asked twice to show this.
TEST_F(Center, AuthorizationIsGrantedOnlyWhenAServerAnswersAndIsKept) {
    EXPECT_EQ(settings(),
              std::make_pair(un::UNAuthorizationStatusNotDetermined, un::UNAlertStyleNone));

    auto request_authorization = [&] {
        // Stays empty if the completion does not run, and an empty optional equals no pair, so a
        // missing answer fails the test as well.
        std::optional<std::pair<bool, std::string>> answer;
        auto* block = objc::make_block<void(
            bool, foundation::NSError*)>([&](bool granted, foundation::NSError* e) {
            answer = {granted, e ? std::string(Retained(e->localizedDescription())->view()) : ""};
        });
        center_->requestAuthorizationWithOptions_completionHandler(
            un::UNAuthorizationOptionAlert | un::UNAuthorizationOptionSound, block);
        objc::release_block(block);
        return answer;
    };

    log_->answers = false;
    EXPECT_EQ(request_authorization(),
              std::make_pair(false, std::string("没有可用的桌面通知服务")));
    EXPECT_EQ(settings().first, un::UNAuthorizationStatusNotDetermined);

    log_->answers = true;
    EXPECT_EQ(request_authorization(), std::make_pair(true, std::string()));
    EXPECT_EQ(settings(),
              std::make_pair(un::UNAuthorizationStatusAuthorized, un::UNAlertStyleBanner));
    // A second defaults object for the same suite also reads the grant, so it is stored in the
    // suite and not just held by the centre.
    auto fresh = Retained(foundation::NSUserDefaults::initWithSuiteName(text("center-test").get()));
    EXPECT_EQ(fresh->integerForKey(text(un::kAuthorizationDefaultsKey).get()),
              un::UNAuthorizationStatusAuthorized);
}

// The options are bits: 1 badge, 2 sound, 4 alert, 8 list, 16 banner. Something is shown when 4, 8
// or 16 is set, and it sounds only if bit 2 is set and the content has a sound too. So 26 shows
// with sound, 16 shows silently, and 2 shows nothing.
TEST_F(Center, TheDelegatesPresentationOptionsDecideWhatIsShown) {
    use_delegate(true, true);
    const struct {
        std::optional<std::uint64_t> options;
        bool with_sound;
        bool shown;
        bool sound;
    } cases[] = {
        {26, true, true, true},   // banner + list + sound
        {16, true, true, false},  // banner without sound
        {8, true, true, false},   // list only
        {4, true, true, false},   // the older "alert"
        {2, true, false, false},  // sound only: nothing to show
        {0, true, false, false},
        {1, true, false, false},             // badge only
        {26, false, true, false},            // silent content stays silent
        {std::nullopt, true, false, false},  // completion dropped without an answer
    };
    int n = 0;
    for (const auto& c : cases) {
        present_options = c.options;
        log_->notified.clear();
        // A new identifier for each case keeps the requests from replacing one another. The empty
        // error is expected even when nothing is shown, since holding a notification back is no
        // failure.
        EXPECT_EQ(post(request("id" + std::to_string(++n), "null", c.with_sound).get()), "");
        ASSERT_EQ(log_->notified.size(), c.shown ? 1u : 0u) << n;
        if (c.shown) {
            EXPECT_EQ(log_->notified[0].play_sound, c.sound) << n;
        }
    }
}

// This delegate class has no will_present method, so present_options plays no part here.
TEST_F(Center, WithoutWillPresentEverythingIsShownWithSound) {
    use_delegate(false, true);
    EXPECT_EQ(post(request("a", "null").get()), "");
    ASSERT_EQ(log_->notified.size(), 1u);
    EXPECT_TRUE(log_->notified[0].play_sound);
    EXPECT_EQ(log_->notified[0].title, "标题");
    EXPECT_EQ(log_->notified[0].body, "正文");
}

// The requests get ids 100 and 101, and the third finds that "chat" is still shown as 100. After
// the close signal for 100 the link is forgotten, so the fourth request goes out with 0, which
// asks the server for a new notification.
TEST_F(Center, ALaterRequestWithTheSameIdentifierReplacesTheShownOne) {
    EXPECT_EQ(post(request("chat", "1").get()), "");
    EXPECT_EQ(post(request("other", "2").get()), "");
    EXPECT_EQ(post(request("chat", "3").get()), "");
    ASSERT_EQ(log_->notified.size(), 3u);
    EXPECT_EQ(log_->notified[0].replaces_id, 0u);
    EXPECT_EQ(log_->notified[1].replaces_id, 0u);
    EXPECT_EQ(log_->notified[2].replaces_id, 100u);

    // Once closed, the identifier starts afresh.
    log_->signals.closed(100, 1);
    EXPECT_EQ(post(request("chat", "4").get()), "");
    EXPECT_EQ(log_->notified[3].replaces_id, 0u);
}

TEST_F(Center, ServerErrorsReachTheCompletionHandler) {
    log_->notify_error = "Timeout was reached";
    EXPECT_EQ(post(request("a", "null").get()), "Timeout was reached");
}

// The second argument of closed is the reason: 1 for expired, 2 for dismissed by the user. Only a
// click or a dismissal of a notification still known to the centre makes a response, so these nine
// signals yield two.
TEST_F(Center, ClicksAndDismissalsOfOurNotificationsReachTheDelegate) {
    use_delegate(true, true);
    post(request("clicked", "{\"a\":1}").get());  // id 100
    post(request("dismissed", "\"d\"").get());    // id 101
    post(request("expired", "null").get());       // id 102
    post(request("other-action", "null").get());  // id 103

    log_->signals.action_invoked(100, "default");
    log_->signals.closed(100, 2);                  // the close that follows a click is no dismissal
    log_->signals.action_invoked(100, "default");  // forgotten after the click
    log_->signals.closed(101, 2);
    log_->signals.closed(102, 1);
    log_->signals.closed(102, 2);  // forgotten once expired
    // An action other than "default" neither reaches the delegate nor makes the centre forget the
    // notification, which the last click on 103 relies on.
    log_->signals.action_invoked(103, "reply");
    log_->signals.action_invoked(999, "default");  // not ours
    log_->signals.closed(998, 2);

    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].action, "com.apple.UNNotificationDefaultActionIdentifier");
    EXPECT_EQ(responses[0].identifier, "clicked");
    EXPECT_EQ(responses[0].target, "{\"a\":1}");
    EXPECT_EQ(responses[1].action, "com.apple.UNNotificationDismissActionIdentifier");
    EXPECT_EQ(responses[1].identifier, "dismissed");

    // A click on the one that had another action first still counts.
    log_->signals.action_invoked(103, "default");
    EXPECT_EQ(responses.size(), 3u);
}

// Two ways to have no receiver: first a delegate whose class lacks the method, then no delegate at
// all. Both notifications are still posted, as 100 and 101, and clicking them must do nothing.
TEST_F(Center, ADelegateWithoutTheMethodOrNoDelegateIsSkipped) {
    use_delegate(true, false);
    post(request("a", "null").get());
    log_->signals.action_invoked(100, "default");
    center_->setDelegate(nullptr);
    post(request("b", "null").get());
    log_->signals.action_invoked(101, "default");
    EXPECT_TRUE(responses.empty());
}

}  // namespace
