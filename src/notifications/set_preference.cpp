/*
 * Validates a preference change from the page and writes it to the standard user defaults. The
 * page's name is used only to look up a table entry, so no key outside that table can be written.
 */
#include "notifications/set_preference.hpp"

#include "notifications/preferences.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"

namespace tovin_desktop::notifications {

using platform::foundation::NSString;
using platform::foundation::NSUserDefaults;

std::expected<void, std::string> notification_set_preference(const framework::Invoke& call) {
    auto name = framework::get_invoke_arg<std::string>(call, "name");
    if (!name) {
        return std::unexpected(std::move(name.error()));
    }
    auto value = framework::get_invoke_arg<bool>(call, "value");
    if (!value) {
        return std::unexpected(std::move(value.error()));
    }
    const PreferenceKey* preference = find_notification_preference(*name);
    if (preference == nullptr) {
        return std::unexpected(std::string(kUnknownPreferenceText));
    }

    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The table's key is used, not the page's name: "muteNewMessages" is stored under
    // "notification.muteNewMessages".
    NSString* key = platform::foundation::make_ns_string(preference->key);
    // The setter reports nothing back, so success here means that the value was handed over.
    defaults->setBool_forKey(*value, key);
    platform::objc::objc_release(key);
    platform::objc::objc_release(defaults);
    return {};
}

}  // namespace tovin_desktop::notifications
