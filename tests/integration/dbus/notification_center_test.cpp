// The notification centre against a real bus: a private dbus-daemon per test and dbusmock's
// notification daemon.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "dbus/private_bus.hpp"
#include "notifications/clicked_response.hpp"
#include "notifications/test_request.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/dbus_notification_backend.hpp"
#include "platform/user_notifications/user_notifications.hpp"

namespace foundation = platform::foundation;
namespace objc = platform::objc;
namespace un = platform::un;
using objc::Retained;
using namespace std::chrono_literals;

namespace {

// Longer than the 3000 ms D-Bus call timeout set in make_center, so a call that times out is still
// seen as an error answer and not as a missing one.
constexpr auto kWait = 10s;

// One answer handed over from the centre's thread.
template <class T>
class Answer {
  public:
    // Holds one value; a second set before a wait replaces the first. Notifying under the lock
    // matters because the waiter may destroy a local Answer as soon as wait returns, which it
    // cannot do before this lock is released.
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        changed_.notify_all();
    }
    // The predicate covers a value set before the wait began as well as spurious wake-ups. Taking
    // the value empties the slot, so the next wait needs a fresh one; nullopt means the limit
    // passed without any.
    std::optional<T> wait(std::chrono::milliseconds limit = kWait) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return value_.has_value(); });
        return std::exchange(value_, std::nullopt);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> value_;
};

// Owned copies of what the delegate was given, plus the thread it ran on, so the test thread can
// check them after the callback has ended.
struct Response {
    std::string action;
    std::string identifier;
    std::string target;
    std::thread::id thread;
};
// Global because the delegate method is a plain function that can capture nothing. It outlives
// each test, so install_delegate empties it first.
Answer<Response> delegate_saw;

// Runs on the centre's thread and so only records; the expectations are checked on the test's
// thread after delegate_saw.wait(). The completion block is invoked to tell the centre that the
// response has been handled.
void did_receive(objc::id, objc::SEL, un::UNUserNotificationCenter*,
                 un::UNNotificationResponse* response, objc::Block<void()>* completion) {
    auto seen = test_support::read_clicked_response(response);
    delegate_saw.set({std::move(seen.action), std::move(seen.identifier), std::move(seen.target),
                      std::this_thread::get_id()});
    completion->invoke();
}

// A class name can be registered only once per process, so the function-local static builds the
// class on first use and later tests share it.
objc::Class delegate_class() {
    static objc::Class cls = [] {
        objc::Class c =
            objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), "DbusTestDelegate", 0);
        objc::class_addProtocol(c, objc::objc_getProtocol("UNUserNotificationCenterDelegate"));
        // The encoding must match did_receive: v for the void result, @ and : for the receiver and
        // selector, two @ for the centre and the response, and @? for the completion block.
        objc::class_addMethod(c,
                              objc::sel_registerName(un::kDidReceiveNotificationResponseSelector),
                              reinterpret_cast<objc::IMP>(&did_receive), "v@:@@@?");
        objc::objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Retained<foundation::NSString> text(std::string_view value) {
    return Retained(foundation::make_ns_string(value));
}

// The target is JSON text; the click tests expect it back unchanged from the delegate, for example
// {"room":9}.
Retained<un::UNNotificationRequest> make_request(std::string_view identifier,
                                                 std::string_view title, std::string_view body,
                                                 std::string_view target) {
    return test_support::make_test_request(identifier, title, body, target);
}

// FALSE leaves out type annotations, so an unsigned zero prints as 0 and not as uint32 0. The
// expected strings in the tests rely on that.
std::string printed(GVariant* value) {
    gchar* raw = g_variant_print(value, FALSE);
    std::string result(raw);
    g_free(raw);
    return result;
}

// Gives each test its own settings domain and centre, and a bus of its own if it calls start. The
// order is start, then install_delegate where clicks matter, then post. As the mock is new each
// time, its notification ids begin at 1, which the tests use as literal numbers.
class NotificationCenterOnDbus : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // The variable has to be set before the defaults are created.
        folder_ =
            std::filesystem::temp_directory_path() / ("tovin-dbus-" + std::to_string(::getpid()));
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        // A fresh domain per test: authorization must not carry over.
        defaults_.reset(foundation::NSUserDefaults::initWithSuiteName(
            text(testing::UnitTest::GetInstance()->current_test_info()->name()).get()));
    }
    void TearDown() override {
        center_.reset();  // stops the centre's thread before the bus goes
        bus_.reset();
        // With an error_code a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Throws, failing the test, when the bus or the daemon does not start.
    void start(std::optional<std::string_view> daemon_capabilities) {
        auto bus = test_support::PrivateBus::start();
        if (!bus)
            throw std::runtime_error(bus.error());
        bus_ = std::move(*bus);
        // With nullopt the bus runs without any notification service, which is a different failure
        // from having no bus at all.
        if (daemon_capabilities) {
            if (auto mock = bus_->start_notification_daemon(*daemon_capabilities); !mock)
                throw std::runtime_error(mock.error());
        }
        // The centre comes last, so the bus and the service are already up when it first looks for
        // them.
        make_center();
    }

    void make_center() {
        un::DbusBackendOptions options;
        // This value comes back as the desktop-entry hint in the Notify call.
        options.desktop_entry = "dev.tovin.desktop";
        options.call_timeout_ms = 3000;
        center_.reset(un::UNUserNotificationCenter::createWithBackend(
            un::make_dbus_notification_backend(options), defaults_.get()));
    }

    // Posts and answers the completion's error text ("" on success); nullopt when it never came.
    std::optional<std::string> post(un::UNNotificationRequest* request) {
        Answer<std::string> answer;
        // The block runs on another thread while this one waits, so the result crosses over
        // through the Answer. A null error means success and becomes "".
        auto* block = objc::make_block<void(foundation::NSError*)>([&](foundation::NSError* e) {
            answer.set(e ? std::string(Retained(e->localizedDescription())->view()) : "");
        });
        center_->addNotificationRequest_withCompletionHandler(request, block);
        // Drops only the reference made here, before the answer is in; the centre needs its own
        // for as long as the request is pending.
        objc::release_block(block);
        return answer.wait();
    }

    // Three outcomes stay apart: nullopt when the completion never came, false with the error text
    // when refused, and true with "" when granted.
    std::optional<std::pair<bool, std::string>> request_authorization() {
        Answer<std::pair<bool, std::string>> answer;
        auto* block = objc::make_block<void(bool, foundation::NSError*)>(
            [&](bool granted, foundation::NSError* e) {
                answer.set(
                    {granted, e ? std::string(Retained(e->localizedDescription())->view()) : ""});
            });
        center_->requestAuthorizationWithOptions_completionHandler(6, block);
        objc::release_block(block);
        return answer.wait();
    }

    std::optional<std::int64_t> status() {
        Answer<std::int64_t> answer;
        auto* block = objc::make_block<void(un::UNNotificationSettings*)>(
            [&](un::UNNotificationSettings* s) { answer.set(s->authorizationStatus()); });
        center_->getNotificationSettingsWithCompletionHandler(block);
        objc::release_block(block);
        return answer.wait();
    }

    // Needs the centre, so it must come after start or make_center.
    void install_delegate() {
        delegate_.reset(objc::objc_alloc(delegate_class()));
        center_->setDelegate(delegate_.get());
        // A zero wait takes whatever is in the slot and throws it away.
        delegate_saw.wait(0ms);  // nothing left over from an earlier test
    }

    std::filesystem::path folder_;
    // Stays null in a test that never calls start.
    std::unique_ptr<test_support::PrivateBus> bus_;
    Retained<foundation::NSUserDefaults> defaults_;
    Retained<un::UNUserNotificationCenter> center_;
    // Released only with the fixture, after TearDown has reset the centre, so the centre never
    // outlives its delegate.
    Retained<objc::Object> delegate_;
};

TEST_F(NotificationCenterOnDbus, NotifyCarriesTitleEscapedBodyActionAndHints) {
    start("actions body body-markup");
    ASSERT_EQ(post(make_request("chat-1", "新消息", "a < b & c > d", "null").get()), "");
    auto calls = bus_->calls_of("Notify");
    ASSERT_EQ(calls.size(), 1u);
    // In order: application name, replaced id 0 for a new notification, no icon, title, body,
    // action key and label, hints, and -1 to leave the expiry to the server. The body is escaped
    // because this server lists body-markup.
    EXPECT_EQ(printed(calls[0]),
              "('Tovin', 0, '', '新消息', 'a &lt; b &amp; c &gt; d', ['default', '打开'], "
              "{'sound-name': <'message-new-instant'>, 'suppress-sound': <false>, "
              "'desktop-entry': <'dev.tovin.desktop'>}, -1)");
    for (GVariant* call : calls)
        g_variant_unref(call);
}

TEST_F(NotificationCenterOnDbus, BodyStaysPlainWhenTheServerReadsNoMarkup) {
    start("actions body");
    ASSERT_EQ(post(make_request("x", "t", "a < b & c", "null").get()), "");
    auto calls = bus_->calls_of("Notify");
    ASSERT_EQ(calls.size(), 1u);
    const gchar* body = nullptr;
    // Child 4 is the body. The & borrows the string from the variant, so the call may be released
    // only after the comparison.
    g_variant_get_child(calls[0], 4, "&s", &body);
    EXPECT_STREQ(body, "a < b & c");
    g_variant_unref(calls[0]);
}

TEST_F(NotificationCenterOnDbus, ALaterRequestWithTheSameIdentifierReplacesTheFirst) {
    start("actions body");
    ASSERT_EQ(post(make_request("chat", "one", "1", "null").get()), "");
    ASSERT_EQ(post(make_request("other", "two", "2", "null").get()), "");
    ASSERT_EQ(post(make_request("chat", "three", "3", "null").get()), "");
    auto calls = bus_->calls_of("Notify");
    ASSERT_EQ(calls.size(), 3u);
    std::vector<guint32> replaces;
    for (GVariant* call : calls) {
        guint32 id = 0;
        g_variant_get_child(call, 1, "u", &id);
        replaces.push_back(id);
        g_variant_unref(call);
    }
    // The mock numbers "chat" 1 and "other" 2. The third request reuses "chat" and so names id 1
    // as the one to replace, not 2, the most recent.
    EXPECT_EQ(replaces, (std::vector<guint32>{0, 0, 1}));
}

TEST_F(NotificationCenterOnDbus, AuthorizationIsGrantedWhenTheServerAnswers) {
    start("actions body");
    EXPECT_EQ(status(), un::UNAuthorizationStatusNotDetermined);
    EXPECT_EQ(request_authorization(), std::make_pair(true, std::string()));
    EXPECT_EQ(status(), un::UNAuthorizationStatusAuthorized);
    // One call for one authorization request: neither of the two status reads asked the server.
    EXPECT_EQ(bus_->calls_of("GetServerInformation").size(), 1u);
}

TEST_F(NotificationCenterOnDbus, AuthorizationIsRefusedWithoutANotificationService) {
    start(std::nullopt);  // a bus, but nobody owns org.freedesktop.Notifications
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(request_authorization(),
              std::make_pair(false, std::string("没有可用的桌面通知服务")));
    // The bound leaves room for one call timeout of 3 s but not for two in a row.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The refusal is not stored, so the user can be asked again once a service is running.
    EXPECT_EQ(status(), un::UNAuthorizationStatusNotDetermined);
    const auto posted = post(make_request("x", "t", "b", "null").get());
    ASSERT_TRUE(posted);
    // The text must name the missing service, so the message tells what is absent.
    EXPECT_NE(posted->find("org.freedesktop.Notifications"), std::string::npos) << *posted;
}

TEST_F(NotificationCenterOnDbus, WithoutASessionBusEveryCallAnswersAnError) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovin-bus", 1);
    // Called directly, since start would launch a bus and this test needs the address set above to
    // lead nowhere.
    make_center();
    EXPECT_EQ(request_authorization(),
              std::make_pair(false, std::string("没有可用的桌面通知服务")));
    const auto posted = post(make_request("x", "t", "b", "null").get());
    ASSERT_TRUE(posted);
    // rfind from position 0 tests for a prefix; the rest of the message is the connection error
    // and is not fixed here.
    EXPECT_EQ(posted->rfind("无法连接到 D-Bus 会话总线：", 0), 0u) << *posted;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(NotificationCenterOnDbus, AClickReachesTheDelegateOnTheCentresThread) {
    start("actions body");
    install_delegate();
    ASSERT_EQ(post(make_request("chat-9", "t", "b", "{\"room\":9}").get()), "");

    // 1 is the id of the notification just posted, and "default" is the action key that Notify
    // offered.
    bus_->mock_emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
    const auto seen = delegate_saw.wait();
    ASSERT_TRUE(seen);
    // The D-Bus key "default" reaches the delegate as the identifier Apple's API uses for a plain
    // click.
    EXPECT_EQ(seen->action, "com.apple.UNNotificationDefaultActionIdentifier");
    EXPECT_EQ(seen->identifier, "chat-9");
    EXPECT_EQ(seen->target, "{\"room\":9}");
    EXPECT_NE(seen->thread, std::this_thread::get_id());

    // The close that follows a click is no dismissal.
    bus_->mock_emit("NotificationClosed", "uu", g_variant_new("(uu)", 1u, 2u));
    // Absence can only be shown by waiting, so this check takes the full 500 ms when it passes.
    EXPECT_FALSE(delegate_saw.wait(500ms));
}

TEST_F(NotificationCenterOnDbus, ADismissalReachesTheDelegateOtherClosesDoNot) {
    start("actions body");
    install_delegate();
    ASSERT_EQ(post(make_request("a", "t", "b", "1").get()), "");  // id 1
    ASSERT_EQ(post(make_request("b", "t", "b", "2").get()), "");  // id 2

    // The second number is the reason for the close: 1 for expired here, and 2 below for dismissed
    // by the user. Only the latter may reach the delegate.
    bus_->mock_emit("NotificationClosed", "uu", g_variant_new("(uu)", 1u, 1u));  // expired
    EXPECT_FALSE(delegate_saw.wait(500ms));
    bus_->mock_emit("NotificationClosed", "uu", g_variant_new("(uu)", 2u, 2u));
    const auto seen = delegate_saw.wait();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->action, "com.apple.UNNotificationDismissActionIdentifier");
    EXPECT_EQ(seen->identifier, "b");
}

TEST_F(NotificationCenterOnDbus, SignalsFromOtherSendersOrForOtherIdsAreIgnored) {
    start("actions body");
    install_delegate();
    ASSERT_EQ(post(make_request("a", "t", "b", "\"mine\"").get()), "");  // id 1

    // Id and action are valid here and only the sender is wrong; the next signal has the right
    // sender but an id that was never given out. Each thus tests one condition alone.
    bus_->emit_as_impostor("ActionInvoked", g_variant_new("(us)", 1u, "default"));
    bus_->mock_emit("ActionInvoked", "us", g_variant_new("(us)", 77u, "default"));
    EXPECT_FALSE(delegate_saw.wait(500ms));

    // The real service's click on the same notification still arrives.
    bus_->mock_emit("ActionInvoked", "us", g_variant_new("(us)", 1u, "default"));
    // This also proves that the silence before came from filtering and not from a lost
    // subscription, and that the ignored signals did not use up the notification.
    const auto seen = delegate_saw.wait();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->target, "\"mine\"");
}

}  // namespace
