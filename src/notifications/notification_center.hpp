// The process's notification centre, which exists only for an application
// started from its bundle.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/user_notifications/center.hpp"

namespace tovin_desktop::notifications {

inline constexpr std::string_view kNoBundleIdentifierText = "请从 Tovin.app 启动以使用 macOS 通知";

// The current centre as an owned reference (the caller releases it after its
// one call on it), or the text above when the main bundle has no bundle
// identifier. An empty identifier counts as present. The centre is looked up
// anew on every call and never asked for before the bundle check passed.
// Any thread.
std::expected<platform::un::UNUserNotificationCenter*, std::string> notification_center();

// Makes notification_center answer `center` (retained here) instead of the
// process's centre; nullptr goes back. For tests that drive the centre over a
// notification backend of their own.
void set_notification_center_for_testing(platform::un::UNUserNotificationCenter* center);

}  // namespace tovin_desktop::notifications
