/*
 * Registers the settings class once, at first use, and builds instances that carry the two given
 * values.
 */
#include "platform/user_notifications/settings.hpp"

#include "platform/objc/builtin_class.hpp"

namespace platform::un {

objc::Class UNNotificationSettings::objc_class() {
    static objc::Class cls = objc::define_builtin_class<UNNotificationSettings>(
        "UNNotificationSettings", objc::nsobject_class());
    return cls;
}

UNNotificationSettings* UNNotificationSettings::withStatus(std::int64_t authorization_status,
                                                           std::int64_t alert_style) {
    // The reference to the new object passes to the caller; both values are stored as given.
    auto* settings = new UNNotificationSettings();
    settings->status_ = authorization_status;
    settings->alert_style_ = alert_style;
    return settings;
}

}  // namespace platform::un
