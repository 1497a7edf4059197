/*
 * Makes each action identifier once, at its first use, and hands every caller a reference of its
 * own.
 */
#include "platform/user_notifications/constants.hpp"

namespace platform::un {
namespace {

// The slot keeps the first reference, so a caller's balanced release never frees the shared
// string.
foundation::NSString* constant_string(foundation::NSString*& slot) {
    objc::objc_retain(slot);
    return slot;
}

}  // namespace

foundation::NSString* UNNotificationDefaultActionIdentifier() {
    static foundation::NSString* value =
        foundation::make_ns_string("com.apple.UNNotificationDefaultActionIdentifier");
    return constant_string(value);
}

foundation::NSString* UNNotificationDismissActionIdentifier() {
    static foundation::NSString* value =
        foundation::make_ns_string("com.apple.UNNotificationDismissActionIdentifier");
    return constant_string(value);
}

}  // namespace platform::un
