// The one user-info entry of a posted notification: the page's target as
// compact JSON text, read back when the notification is clicked.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovin_desktop::notifications {

inline constexpr std::string_view kTargetUserInfoKey = "tovinTarget";

// The JSON text without blanks, object members in ascending order of their keys.
std::string compact_json_text(const nlohmann::json& target);

}  // namespace tovin_desktop::notifications
