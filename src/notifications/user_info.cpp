#include "notifications/user_info.hpp"

namespace tovin_desktop::notifications {

std::string compact_json_text(const nlohmann::json& target) {
    // Values parsed from a page are valid UTF-8 already; replacing keeps a
    // malformed text from throwing out of a command.
    return target.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tovin_desktop::notifications
