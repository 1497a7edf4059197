#pragma once
// The arguments of org.freedesktop.Notifications.Notify, built from a notification without
// touching the bus (freedesktop notification spec 1.2).

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/user_notifications/notification_backend.hpp"

namespace platform::un {

inline constexpr std::string_view kNotifyAppName = "Tovin";
inline constexpr std::string_view kDefaultActionKey = "default";
inline constexpr std::string_view kDefaultActionLabel = "打开";
inline constexpr std::string_view kDefaultSoundName = "message-new-instant";

// What the server and the application add to every notification.
struct NotifyContext {
    bool body_markup = false;                  // the server lists "body-markup"
    std::string app_icon;                      // a file path or an icon name; may be empty
    std::optional<std::string> desktop_entry;  // the bundle identifier, when there is one
};

using HintValue = std::variant<std::string, bool>;

struct NotifyArguments {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label, ...
    std::vector<std::pair<std::string, HintValue>> hints;
    std::int32_t expire_timeout = -1;  // the server's default
};

NotifyArguments build_notify_arguments(const NotificationPayload& payload,
                                       const NotifyContext& context);

// Escapes "&", "<" and ">" for a server that reads the body as markup.
std::string escape_body_markup(std::string_view text);

// D-Bus strings may hold neither NUL characters nor invalid UTF-8: each NUL and each invalid
// byte becomes U+FFFD, so nothing of the text silently disappears.
std::string dbus_safe_text(std::string_view text);

// The (susssasa{sv}i) tuple for Notify, as a floating GVariant.
GVariant* notify_arguments_variant(const NotifyArguments& arguments);

}  // namespace platform::un
