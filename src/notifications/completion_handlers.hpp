// The completion handlers the notification centre calls, on a thread of its
// choosing. Each only computes its item and makes one attempt to put it into
// its command's queue; an item the queue refuses (full, or nobody waiting any
// more) is discarded. Each function answers the heap copy of a new block, one
// reference owned by the caller, whose only capture is the queue's sender.
#pragma once

#include <optional>
#include <string>

#include "framework/async/channel.hpp"
#include "notifications/reply_channel.hpp"
#include "platform/foundation/ns_error.hpp"
#include "platform/objc/block.hpp"
#include "platform/user_notifications/settings.hpp"

namespace tovin_desktop::notifications {

// "default", "denied" and "quiet" by the status alone; for any other status the
// alert style decides between "quiet" (none) and "granted".
NotificationAuthorization notification_authorization(
    const platform::un::UNNotificationSettings& settings);

// Nothing for nil (success); otherwise the error's localizedDescription in full
// UTF-8. The error is borrowed.
std::optional<std::string> error_text(platform::foundation::NSError* error);

platform::objc::Block<void(platform::un::UNNotificationSettings*)>* notification_settings_reply(
    framework::async::Sender<NotificationAuthorization> sender);

// The granted flag is not read: a refusal still succeeds.
platform::objc::Block<void(bool, platform::foundation::NSError*)>* authorization_reply(
    framework::async::Sender<SystemOutcome> sender);

platform::objc::Block<void(platform::foundation::NSError*)>* post_reply(
    framework::async::Sender<SystemOutcome> sender);

}  // namespace tovin_desktop::notifications
