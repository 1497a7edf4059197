// The target of the last notification the user clicked, kept for the page
// until it asks for it. Managed application state, registered empty.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tovin_desktop::notifications {

struct PendingTarget {
    static constexpr std::string_view state_name = "tovin_desktop::notifications::PendingTarget";

    std::mutex mutex;
    std::optional<nlohmann::json> target;
};

// Stores `target` in place of any earlier one (the last click wins). The lock
// is held for the swap alone; the earlier value is freed after the unlock.
// Any thread.
void replace_pending_target(PendingTarget& pending, nlohmann::json target);

// Moves the stored value out and leaves the slot empty. Any thread.
std::optional<nlohmann::json> take_pending_target(PendingTarget& pending);

}  // namespace tovin_desktop::notifications
