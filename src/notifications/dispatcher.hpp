// The page-command handler of the notification bridge.
#pragma once

#include <optional>
#include <string_view>

#include "framework/invoke.hpp"

namespace tovin_desktop::notifications {

enum class NotificationCommand { Post, Status, Request, TakeTarget, SetPreference };

// The command `name` names, byte for byte (no trimming, no case folding), or
// nothing. One length test and at most one comparison; allocates nothing.
std::optional<NotificationCommand> match_notification_command(std::string_view name) noexcept;

// Takes the five notification commands and declines (drops the call, answers
// false) every other name. The synchronous two are answered before it returns;
// the other three are handed to the async run time as tasks that nothing waits
// for. Main thread.
bool invoke_handler(framework::Invoke&& call);

}  // namespace tovin_desktop::notifications
