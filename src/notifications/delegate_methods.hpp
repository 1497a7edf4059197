// The methods of TovinNotificationDelegate. The centre calls them on a thread
// of its choosing; dealloc runs wherever the last reference goes.
#pragma once

#include <cstdint>

#include "platform/objc/block.hpp"
#include "platform/objc/runtime.hpp"
#include "platform/user_notifications/center.hpp"
#include "platform/user_notifications/request.hpp"

namespace tovin_desktop::notifications {

// Banner, list and sound; the badge is left alone.
inline constexpr std::uint64_t kForegroundPresentationOptions = 26;

// Shows every notification, also while the application is frontmost.
void will_present_notification(platform::objc::id self, platform::objc::SEL,
                               platform::un::UNUserNotificationCenter* center,
                               platform::un::UNNotification* notification,
                               platform::objc::Block<void(std::uint64_t)>* completion);

// A plain click (the default action) on a notification whose user info holds a
// target: stores the target in PendingTarget (the lock is held for the swap
// alone) and posts the reveal of "main" to the main thread. Anything else
// leaves everything as it was. The completion handler is called once, last.
void did_receive_notification_response(platform::objc::id self, platform::objc::SEL,
                                       platform::un::UNUserNotificationCenter* center,
                                       platform::un::UNNotificationResponse* response,
                                       platform::objc::Block<void()>* completion);

// Releases the instance state when it was stored, then lets NSObject free the instance.
void dealloc(platform::objc::id self, platform::objc::SEL);

}  // namespace tovin_desktop::notifications
