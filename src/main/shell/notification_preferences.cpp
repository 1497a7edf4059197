#include "main/shell/notification_preferences.hpp"

#include <string>

#include "notifications/preferences.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/retained.hpp"

namespace tovin_desktop {

nlohmann::json read_notification_preferences() {
    using platform::foundation::NSUserDefaults;
    using platform::objc::adopt;

    auto defaults = adopt(NSUserDefaults::standardUserDefaults());
    nlohmann::json preferences = nlohmann::json::object();
    for (const auto& preference : notifications::kNotificationPreferences) {
        auto key = adopt(platform::foundation::make_ns_string(preference.key));
        // Only a key that was stored at all is read as a boolean; a missing
        // one keeps its default rather than boolForKey:'s false.
        auto stored = adopt(defaults->objectForKey(key.get()));
        preferences[std::string(preference.name)] =
            stored ? defaults->boolForKey(key.get()) : preference.default_value;
    }
    return preferences;
}

}  // namespace tovin_desktop
