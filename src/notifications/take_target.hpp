// notification_take_target: hands the page the target of the last clicked
// notification, once.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/invoke.hpp"

namespace tovin_desktop::notifications {

inline constexpr std::string_view kPendingNotManagedText =
    "state not managed for field `pending` on command `notification_take_target`. You must call "
    "`.manage()` before using this command";

// The stored target, or null when there is none; the slot is empty afterwards.
// Fails only when the application does not manage PendingTarget. Main thread.
std::expected<nlohmann::json, std::string> notification_take_target(const framework::Invoke& call);

}  // namespace tovin_desktop::notifications
