// notification_set_preference: stores one of the three notification
// preferences in the standard user defaults.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "framework/invoke.hpp"

namespace tovin_desktop::notifications {

inline constexpr std::string_view kUnknownPreferenceText = "未知的通知设置";

// Reads "name" (text), then "value" (boolean), and only then checks the name,
// so an argument error of either key wins over an unknown name. Writes the
// value on every call with a known name. Main thread.
std::expected<void, std::string> notification_set_preference(const framework::Invoke& call);

}  // namespace tovin_desktop::notifications
