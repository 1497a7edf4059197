// The notification preferences as the workbench pages see them at start.
#pragma once

#include <nlohmann/json.hpp>

namespace tovin_desktop {

// Any thread. The three preferences from the standard user defaults as one
// JSON object ({"enabled":…,"everything":…,"muteNewMessages":…}); a key that
// was never stored gives its default. Never fails.
nlohmann::json read_notification_preferences();

}  // namespace tovin_desktop
