// The built-in classes, registered before the first look-up by name so that objc_getClass knows
// them whether or not an instance was made yet.

#include <mutex>

#include "platform/foundation/foundation.hpp"
#include "platform/objc/block.hpp"
#include "platform/objc/class_record.hpp"
#include "platform/user_notifications/user_notifications.hpp"

namespace platform::objc {

void ensure_builtin_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        nsobject_class();
        block_class();
        foundation::NSString::objc_class();
        foundation::NSNumber::objc_class();
        foundation::NSDictionary::objc_class();
        foundation::NSError::objc_class();
        foundation::NSBundle::objc_class();
        foundation::NSUserDefaults::objc_class();
        un::UNUserNotificationCenter::objc_class();
        un::UNNotificationSettings::objc_class();
        un::UNNotificationSound::objc_class();
        un::UNNotificationContent::objc_class();
        un::UNMutableNotificationContent::objc_class();
        un::UNNotificationRequest::objc_class();
        un::UNNotification::objc_class();
        un::UNNotificationResponse::objc_class();
    });
}

}  // namespace platform::objc
