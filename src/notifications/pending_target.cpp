#include "notifications/pending_target.hpp"

#include <system_error>
#include <utility>

#include "framework/fatal.hpp"

namespace tovin_desktop::notifications {
namespace {

// A lock that fails is a broken program, not something a click or a page can cause.
std::unique_lock<std::mutex> lock_pending(PendingTarget& pending) {
    try {
        return std::unique_lock(pending.mutex);
    } catch (const std::system_error& error) {
        framework::fatal("could not lock the pending notification target", error.what());
    }
}

}  // namespace

void replace_pending_target(PendingTarget& pending, nlohmann::json target) {
    std::optional<nlohmann::json> previous(std::move(target));
    {
        auto lock = lock_pending(pending);
        pending.target.swap(previous);
    }
}

std::optional<nlohmann::json> take_pending_target(PendingTarget& pending) {
    std::optional<nlohmann::json> taken;
    {
        auto lock = lock_pending(pending);
        taken.swap(pending.target);
    }
    return taken;
}

}  // namespace tovin_desktop::notifications
