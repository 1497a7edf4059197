// The three notification preferences the page keeps in the user defaults: the
// page's name for each, its user-defaults key and the value a reader assumes
// while the key is absent. The writer (notification_set_preference) and the
// reader of the main window's script share this table.
#pragma once

#include <array>
#include <string_view>

namespace tovin_desktop::notifications {

struct PreferenceKey {
    std::string_view name;
    std::string_view key;
    bool default_value;
};

// In ascending byte order of the names, which is also the order they are read in.
inline constexpr std::array<PreferenceKey, 3> kNotificationPreferences = {{
    {"enabled", "notification.enabled", true},
    {"everything", "notification.everything", false},
    {"muteNewMessages", "notification.muteNewMessages", false},
}};

// The preference the page calls `name` (byte for byte), or nullptr.
constexpr const PreferenceKey* find_notification_preference(std::string_view name) noexcept {
    for (const PreferenceKey& preference : kNotificationPreferences) {
        if (preference.name == name) {
            return &preference;
        }
    }
    return nullptr;
}

}  // namespace tovin_desktop::notifications
