/*
 * Answers a page's command by moving the pending target out of the application's managed state; a
 * missing state becomes an error, while an empty slot becomes JSON null.
 */
#include "notifications/take_target.hpp"

#include "framework/app.hpp"
#include "notifications/pending_target.hpp"

namespace tovin_desktop::notifications {

std::expected<nlohmann::json, std::string> notification_take_target(const framework::Invoke& call) {
    PendingTarget* pending = call.app().try_state<PendingTarget>();
    if (pending == nullptr) {
        return std::unexpected(std::string(kPendingNotManagedText));
    }
    std::optional<nlohmann::json> target = take_pending_target(*pending);
    return target ? std::move(*target) : nlohmann::json(nullptr);
}

}  // namespace tovin_desktop::notifications
