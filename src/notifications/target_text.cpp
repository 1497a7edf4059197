#include "notifications/target_text.hpp"

namespace tovin_desktop::notifications {

std::optional<nlohmann::json> parse_notification_target(std::string_view text) {
    // The reader would skip a leading byte-order mark, which is no JSON
    // whitespace, and takes a NUL byte for the end of the input, so whatever
    // follows one would go unread. Neither can stand in a JSON text.
    if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                 /*allow_exceptions=*/false,
                                                 /*ignore_comments=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tovin_desktop::notifications
