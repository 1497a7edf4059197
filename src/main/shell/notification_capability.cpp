/*
 * Builds the record that ties the notification permissions to one origin and one window, and adds
 * it to the running application.
 */
#include "main/shell/notification_capability.hpp"

#include <string>

namespace tovin_desktop {

framework::CapabilityRecord notification_capability(std::string_view origin) {
    framework::CapabilityRecord record;
    record.identifier = "desktop-notifications";
    record.description = "";
    record.local = false;
    // An origin has no path and no trailing slash, so the slash is added here; passing one that
    // already ends in a slash would double it.
    record.remote_urls = {std::string(origin) + "/*"};
    // Must stay equal to kMainLabel, the label the workbench window is built with.
    record.windows = {"main"};
    record.webviews = {};
    record.permissions = {
        "allow-notification-status",         "allow-notification-request",
        "allow-notification-post",           "allow-notification-take-target",
        "allow-notification-set-preference",
    };
    record.platforms = std::nullopt;
    return record;
}

framework::Result<void> add_notification_capability(const framework::AppHandle& app,
                                                    std::string_view origin) {
    return app.add_capability(notification_capability(origin));
}

}  // namespace tovin_desktop
