/*
 * Answers the notification centre's callbacks and tears down the delegate instance. For a
 * default-action click, data flows from the response down to its user info, whose text entry is
 * parsed into a JSON target, stored in shared application state and followed by a task for the
 * main thread. Other responses go straight to the completion handler. References obtained on the
 * way are released by hand, so a new early return must release them too.
 */
#include "notifications/delegate_methods.hpp"

#include <optional>
#include <string>

#include "framework/app.hpp"
#include "framework/fatal.hpp"
#include "notifications/delegate_class.hpp"
#include "notifications/pending_target.hpp"
#include "notifications/reveal.hpp"
#include "notifications/target_text.hpp"
#include "notifications/user_info.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/user_notifications/constants.hpp"

namespace tovin_desktop::notifications {

namespace objc = platform::objc;
namespace un = platform::un;
using platform::foundation::NSDictionary;
using platform::foundation::NSString;

namespace {

// The system promises these objects; a nil one is a broken system, not a click.
template <class T>
T* require(T* object, const char* what) {
    if (object == nullptr) {
        framework::fatal(std::string("the notification response has no ").append(what));
    }
    return object;
}

bool is_default_action(un::UNNotificationResponse* response) {
    NSString* action = require(response->actionIdentifier(), "action identifier");
    NSString* default_action = un::UNNotificationDefaultActionIdentifier();
    bool is_default = action->isEqual(default_action);
    objc::objc_release(default_action);
    objc::objc_release(action);
    return is_default;
}

// The target under tovinTarget: a string that holds exactly one JSON value.
std::optional<nlohmann::json> target_of(NSDictionary* user_info) {
    NSString* key = platform::foundation::make_ns_string(kTargetUserInfoKey);
    objc::id value = user_info->objectForKey(key);
    std::optional<nlohmann::json> target;
    // User info can hold values of other classes, so the class is checked before the cast. A
    // missing entry or a non-string gives no target.
    if (value != nullptr && objc::object_isKindOfClass(value, NSString::objc_class())) {
        auto* text = static_cast<NSString*>(value);
        // The explicit byte length keeps an embedded NUL from cutting the text short. The copy is
        // made before the release below, because the UTF-8 buffer belongs to the string object.
        std::string copy(text->UTF8String(), text->lengthOfBytesUsingEncoding(
                                                 platform::foundation::NSUTF8StringEncoding));
        target = parse_notification_target(copy);
    }
    objc::objc_release(value);
    objc::objc_release(key);
    return target;
}

void store_and_reveal(objc::id self, nlohmann::json target) {
    framework::AppHandle app = delegate_ivars(self)->app;
    // Stored before the task is posted: in the other order the main thread could alert the page
    // first, and its take would find an empty or older target.
    replace_pending_target(app.state<PendingTarget>(), std::move(target));
    RevealTask task{app};
    // Refused once the event loop takes no more work: the target stays stored.
    (void)app.run_on_main_thread([task = std::move(task)]() mutable {
        reveal_main_window_for_notification(std::move(task));
    });
}

}  // namespace

void will_present_notification(objc::id, objc::SEL, un::UNUserNotificationCenter*,
                               un::UNNotification*, objc::Block<void(std::uint64_t)>* completion) {
    // 26 is 16 + 8 + 2, the system's bits for banner, list and sound.
    completion->invoke(kForegroundPresentationOptions);
}

void did_receive_notification_response(objc::id self, objc::SEL, un::UNUserNotificationCenter*,
                                       un::UNNotificationResponse* response,
                                       objc::Block<void()>* completion) {
    if (is_default_action(response)) {
        auto* notification = require(response->notification(), "notification");
        auto* request = require(notification->request(), "request");
        auto* content = require(request->content(), "content");
        NSDictionary* user_info = require(content->userInfo(), "user info");
        // The dictionary is held by its own reference, so the objects it came from can go before
        // it is read.
        objc::objc_release(content);
        objc::objc_release(request);
        objc::objc_release(notification);

        if (auto target = target_of(user_info)) {
            store_and_reveal(self, std::move(*target));
        }
        objc::objc_release(user_info);
    }
    // Outside the condition, so a dismissed notification or one without a target is completed as
    // well.
    completion->invoke();
}

void dealloc(objc::id self, objc::SEL) {
    // An instance freed before its state was stored has a zero flag, and its pointer slot is left
    // alone.
    if (delegate_drop_flag(self) != 0) {
        delete delegate_ivars(self);
    }
    // The superclass is taken from the recorded class, not from the object's own: for a subclass
    // instance the latter would lead back to this method without end. The call comes last because
    // it frees self.
    objc::objc_super super{self, objc::class_getSuperclass(delegate_class_layout().cls)};
    objc::objc_msgSendSuper<void>(&super, objc::sel_dealloc());
}

}  // namespace tovin_desktop::notifications
