/*
 * Tests the notification delegate, an Objective-C class registered at run time, through the
 * runtime's own interface. The tests cover its registration, the ownership of the application
 * handle that an instance stores, its place in a per-thread slot, and its two callbacks. The
 * callbacks are looked up by selector and called as plain functions with counting completion
 * handlers. Ownership is observed through the reference count of the application core, so each
 * expected count is relative to a value read beforehand.
 */
#include "notifications/delegate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "notifications/delegate_class.hpp"
#include "notifications/delegate_methods.hpp"
#include "notifications/pending_target.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_number.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/constants.hpp"
#include "platform/user_notifications/content.hpp"
#include "platform/user_notifications/delegate.hpp"
#include "platform/user_notifications/request.hpp"
#include "support/test_app.hpp"

namespace tovin_desktop::notifications {
namespace {

namespace objc = platform::objc;
namespace un = platform::un;
using nlohmann::json;
using objc::Retained;
using platform::foundation::make_ns_string;
using platform::foundation::NSDictionary;
using platform::foundation::NSNumber;
using platform::foundation::NSString;

// Holds the tests of class registration and of fatal exits. The "threadsafe" style runs each death
// test in a freshly started process, because forking is unreliable once other threads exist. That
// process runs the test body again from its start up to the statement under test.
class DelegateClass : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DelegateClass, IsRegisteredOnceWhateverThreadAsks) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Eight threads race to register. A second registration of the same name would end the
        // process, so getting past the joins already shows that one of them did the work.
        threads.emplace_back(register_delegate_class_once);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const DelegateClassLayout& layout = delegate_class_layout();
    ASSERT_NE(layout.cls, nullptr);
    EXPECT_EQ(objc::objc_getClass("TovinNotificationDelegate"), layout.cls);
    EXPECT_EQ(objc::class_getSuperclass(layout.cls), objc::objc_getClass("NSObject"));
    EXPECT_TRUE(objc::class_conformsToProtocol(layout.cls, objc::objc_getProtocol("NSObject")));
    EXPECT_TRUE(objc::class_conformsToProtocol(
        layout.cls, objc::objc_getProtocol("UNUserNotificationCenterDelegate")));
    // In a type encoding "v" is a void result, "@" an object and ":" a selector, so this method
    // takes nothing beyond self and its selector.
    EXPECT_EQ(objc::class_getMethodTypeEncoding(layout.cls, objc::sel_dealloc()), "v@:");
    for (std::string_view selector :
         {un::kWillPresentNotificationSelector, un::kDidReceiveNotificationResponseSelector}) {
        // Two objects follow self and the selector, then "@?", which stands for a block: the
        // completion handler.
        EXPECT_EQ(objc::class_getMethodTypeEncoding(layout.cls, objc::sel_registerName(selector)),
                  "v@:@@@?");
    }
    // The stored state and its flag are separate instance variables and must not share an offset.
    // The state must also be aligned for a pointer.
    EXPECT_NE(layout.ivars_offset, layout.drop_flag_offset);
    EXPECT_EQ(layout.ivars_offset % alignof(void*), 0);
}

TEST_F(DelegateClass, ASecondClassOfTheNameIsFatal) {
    // The first call makes sure that the name is taken, and the second goes past the once guard.
    // The "\\?" in the pattern matches a literal question mark.
    EXPECT_EXIT(
        {
            register_delegate_class_once();
            register_delegate_class();
        },
        testing::ExitedWithCode(101),
        "could not create new class \"TovinNotificationDelegate\", perhaps a class with that "
        "name already exists\\?");
}

TEST_F(DelegateClass, FillingAnOccupiedSlotIsFatal) {
    auto app = notification_tests::build_test_app();
    NotificationDelegateSlot slot;
    new_notification_delegate(slot, app.handle());
    EXPECT_EXIT(new_notification_delegate(slot, app.handle()), testing::ExitedWithCode(101),
                "reentrant init");
    // The exit took place in the child process. Here the slot still holds the first delegate,
    // which the test has to release itself.
    objc::objc_release(slot.delegate);
}

TEST(NotificationDelegate, DeallocReleasesTheHandleExactlyWhenStored) {
    auto app = notification_tests::build_test_app();
    // Each stored copy of the handle raises this count by one, so it shows whether the delegate
    // holds or has released its copy.
    const long before = app.handle().core().use_count();

    NotificationDelegateSlot slot;
    objc::id delegate = new_notification_delegate(slot, app.handle());
    EXPECT_EQ(slot.delegate, delegate);
    // A flag other than zero marks that the state was stored, and dealloc goes by it when deciding
    // whether there is a handle to release.
    EXPECT_NE(delegate_drop_flag(delegate), 0);
    EXPECT_EQ(app.handle().core().use_count(), before + 1);
    objc::objc_release(delegate);
    EXPECT_EQ(app.handle().core().use_count(), before);

    // An instance that never got its state releases nothing.
    objc::id bare = objc::objc_alloc(delegate_class_layout().cls);
    ASSERT_NE(bare, nullptr);
    // Objective-C allocation fills an instance with zeros, so the flag reads 0 until the state is
    // stored. Releasing a handle that was never constructed would act on those zero bytes.
    EXPECT_EQ(delegate_drop_flag(bare), 0);
    objc::objc_release(bare);
    EXPECT_EQ(app.handle().core().use_count(), before);
}

TEST(NotificationDelegate, TheSlotReleasesTheDelegateWhenItsThreadEnds) {
    notification_tests::use_main_bundle(notification_tests::Bundle::WithIdentifier);
    auto app = notification_tests::build_test_app();
    const long before = app.handle().core().use_count();
    // The slot belongs to the current thread, so a new thread begins with an empty one. Its
    // clean-up runs before join() returns, which makes the count below reliable.
    std::thread([&] {
        install_notification_delegate(app.handle());
        EXPECT_EQ(current_delegate_slot().state, NotificationDelegateSlot::State::Live);
        objc::id delegate = current_delegate_slot().delegate;
        ASSERT_NE(delegate, nullptr);
        install_notification_delegate(app.handle());  // the same delegate again
        EXPECT_EQ(current_delegate_slot().delegate, delegate);
        // Two installs still account for one extra reference, as the second one reuses the
        // delegate.
        EXPECT_EQ(app.handle().core().use_count(), before + 1);
    }).join();
    EXPECT_EQ(app.handle().core().use_count(), before);
}

TEST(NotificationDelegate, InstallsNothingWithoutBundleIdentifier) {
    notification_tests::use_main_bundle(notification_tests::Bundle::None);
    auto app = notification_tests::build_test_app();
    // A new thread again, so that a delegate installed earlier on the test's own thread cannot
    // affect the result.
    std::thread([&] {
        install_notification_delegate(app.handle());
        EXPECT_EQ(current_delegate_slot().delegate, nullptr);
    }).join();
}

// A completion handler that counts its calls.
template <class Sig>
struct CountingHandler;
template <class... A>
struct CountingHandler<void(A...)> {
    // Shared with the closure inside the block, so the test can read the count and the values
    // after the delegate has made its call.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::vector<std::uint64_t>> values =
        std::make_shared<std::vector<std::uint64_t>>();
    objc::Block<void(A...)>* block =
        objc::make_block<void(A...)>([calls = calls, values = values](A... args) {
            // For a handler without arguments the pack below is empty and expands to nothing, so
            // just the count changes.
            ++*calls;
            (values->push_back(static_cast<std::uint64_t>(args)), ...);
        });
    ~CountingHandler() { objc::release_block(block); }
};

TEST(NotificationDelegate, WillPresentAsksForBannerListAndSound) {
    auto app = notification_tests::build_test_app();
    NotificationDelegateSlot slot;
    objc::id delegate = new_notification_delegate(slot, app.handle());
    auto imp = reinterpret_cast<un::WillPresentNotificationIMP>(objc::class_getMethodImplementation(
        objc::object_getClass(delegate),
        objc::sel_registerName(un::kWillPresentNotificationSelector)));
    ASSERT_NE(imp, nullptr);
    CountingHandler<void(std::uint64_t)> completion;
    // Selector, centre and notification are null, since this callback gives the same answer for
    // every notification.
    imp(delegate, nullptr, nullptr, nullptr, completion.block);
    EXPECT_EQ(*completion.calls, 1);
    // 26 is 16 + 8 + 2, the presentation options for banner, list and sound.
    EXPECT_EQ(*completion.values, std::vector<std::uint64_t>{26});
    objc::objc_release(delegate);
}

// A response as the centre builds it, with `value` under tovinTarget (none for nullptr).
Retained<un::UNNotificationResponse> response_with(NSString* action, objc::id value) {
    Retained<un::UNMutableNotificationContent> content(un::UNMutableNotificationContent::create());
    Retained<NSString> key(make_ns_string("tovinTarget"));
    objc::id objects[] = {value};
    objc::id keys[] = {key.get()};
    // A dictionary cannot hold a null value. With a null `value` the count is 0, the arrays are
    // not read and the dictionary stays empty.
    Retained<NSDictionary> user_info(
        NSDictionary::initWithObjects_forKeys_count(objects, keys, value ? 1 : 0));
    content->setUserInfo(user_info.get());
    Retained<NSString> identifier(make_ns_string("chat-7"));
    Retained<un::UNNotificationRequest> request(
        un::UNNotificationRequest::requestWithIdentifier_content_trigger(identifier.get(),
                                                                         content.get(), nullptr));
    Retained<un::UNNotification> notification(un::UNNotification::withRequest(request.get()));
    return Retained<un::UNNotificationResponse>(
        un::UNNotificationResponse::withAction(action, notification.get()));
}

TEST(NotificationDelegate, ClickStoresOnlyATargetOfTheDefaultAction) {
    auto app = notification_tests::build_test_app();
    NotificationDelegateSlot slot;
    objc::id delegate = new_notification_delegate(slot, app.handle());
    auto imp =
        reinterpret_cast<un::DidReceiveNotificationResponseIMP>(objc::class_getMethodImplementation(
            objc::object_getClass(delegate),
            objc::sel_registerName(un::kDidReceiveNotificationResponseSelector)));
    ASSERT_NE(imp, nullptr);

    Retained<NSString> click(un::UNNotificationDefaultActionIdentifier());
    Retained<NSString> dismiss(un::UNNotificationDismissActionIdentifier());
    Retained<NSString> reply(make_ns_string("reply"));
    // Takes a std::string so that a text with a NUL inside keeps its full length.
    auto text = [](std::string bytes) { return Retained<objc::Object>(make_ns_string(bytes)); };
    struct Case {
        const char* what;
        NSString* action;
        // Each row owns its value, which keeps the object alive until the loop reaches it.
        Retained<objc::Object> value;
        std::optional<json> stored;  // nothing: the earlier target stays
    };
    const json earlier = {{"earlier", true}};
    // Only the default action with a string that is valid JSON as a whole stores a target. In
    // "after a NUL" the object takes 10 of the 12 bytes, and the NUL and "x" behind it make the
    // text invalid. "null" is a target in its own right, unlike an empty optional. The bytes ED A0
    // 80 would encode a lone surrogate, which UTF-8 does not allow.
    Case cases[] = {
        {"object", click.get(), text(R"({"b":1,"a":[1,2]})"), json{{"a", {1, 2}}, {"b", 1}}},
        {"null", click.get(), text("null"), json(nullptr)},
        {"blanks around", click.get(), text(" \n\t{\"room\":7}\r\n "), json{{"room", 7}}},
        {"trailing garbage", click.get(), text(R"({"room":7} x)"), std::nullopt},
        {"no json", click.get(), text("room 7"), std::nullopt},
        {"after a NUL", click.get(), text(std::string("{\"room\":7}\0x", 12)), std::nullopt},
        {"empty", click.get(), text(""), std::nullopt},
        {"number", click.get(), Retained<objc::Object>(NSNumber::numberWithLongLong(7)),
         std::nullopt},
        {"no key", click.get(), Retained<objc::Object>(), std::nullopt},
        {"no UTF-8 form", click.get(),
         Retained<objc::Object>(new NSString(std::string("\xED\xA0\x80"))), std::nullopt},
        {"dismissed", dismiss.get(), text(R"({"room":7})"), std::nullopt},
        {"other action", reply.get(), text(R"({"room":7})"), std::nullopt},
    };
    // The same object that the delegate reaches through its own copy of the handle.
    auto& pending = app.handle().state<PendingTarget>();
    for (Case& c : cases) {
        // Seeded anew for every row, so that a callback that stores nothing can be told from one
        // that stores null.
        replace_pending_target(pending, earlier);
        auto response = response_with(c.action, c.value.get());
        CountingHandler<void()> completion;
        imp(delegate, nullptr, nullptr, response.get(), completion.block);
        // The completion handler must be called exactly once in every case, also when the target
        // is ignored.
        EXPECT_EQ(*completion.calls, 1) << c.what;
        // For rows without a target, value_or() turns this into a check that the seed is
        // untouched.
        EXPECT_EQ(take_pending_target(pending), c.stored.value_or(earlier)) << c.what;
    }
    objc::objc_release(delegate);
}

}  // namespace
}  // namespace tovin_desktop::notifications
