// Reading a clicked notification's target back from its user-info text.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tovin_desktop::notifications {

// The one JSON value `text` holds, with JSON whitespace (space, tab, line feed,
// carriage return) allowed around it; nothing for anything else: trailing
// characters (also after a NUL byte), a byte-order mark, comments, NaN or
// Infinity, an empty text.
std::optional<nlohmann::json> parse_notification_target(std::string_view text);

}  // namespace tovin_desktop::notifications
