/*
 * Turns a notification payload and the server context into the arguments of a Notify call, then
 * packs them into a GVariant. build_notify_arguments cleans the caller-supplied texts with
 * dbus_safe_text and escapes the body only where the server reads markup. notify_arguments_variant
 * then passes the strings on as C strings, so it relies on that cleaning having happened first.
 */
#include "platform/user_notifications/notify_arguments.hpp"

#include "platform/foundation/ns_string.hpp"

namespace platform::un {

// Makes one pass over the input, so the ampersands it writes are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
std::string escape_body_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string dbus_safe_text(std::string_view text) {
    std::string valid = foundation::replace_invalid_utf8(text);
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        // NUL is valid UTF-8, so it needs a replacement of its own; left in, it would end the text
        // early at the later c_str() calls.
        if (c == '\0') {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out;
}

NotifyArguments build_notify_arguments(const NotificationPayload& payload,
                                       const NotifyContext& context) {
    NotifyArguments arguments;
    arguments.app_name = std::string(kNotifyAppName);
    arguments.replaces_id = payload.replaces_id;
    arguments.app_icon = dbus_safe_text(context.app_icon);
    arguments.summary = dbus_safe_text(payload.title);
    const std::string body = dbus_safe_text(payload.body);
    arguments.body = context.body_markup ? escape_body_markup(body) : body;
    arguments.actions = {std::string(kDefaultActionKey), std::string(kDefaultActionLabel)};
    if (payload.play_sound) {
        arguments.hints.emplace_back("sound-name", std::string(kDefaultSoundName));
        arguments.hints.emplace_back("suppress-sound", false);
    }
    if (context.desktop_entry && !context.desktop_entry->empty()) {
        arguments.hints.emplace_back("desktop-entry", dbus_safe_text(*context.desktop_entry));
    }
    arguments.expire_timeout = -1;
    return arguments;
}

GVariant* notify_arguments_variant(const NotifyArguments& arguments) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const std::string& action : arguments.actions) {
        g_variant_builder_add(&actions, "s", action.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : arguments.hints) {
        // The new value is floating and the builder takes it over, so it needs no unref here.
        GVariant* boxed = std::holds_alternative<bool>(value)
                              ? g_variant_new_boolean(std::get<bool>(value))
                              : g_variant_new_string(std::get<std::string>(value).c_str());
        g_variant_builder_add(&hints, "{sv}", name.c_str(), boxed);
    }
    // Consumes both builders, so neither is cleared here; with no hints, the explicit a{sv} type
    // still yields a valid empty array.
    return g_variant_new("(susssasa{sv}i)", arguments.app_name.c_str(), arguments.replaces_id,
                         arguments.app_icon.c_str(), arguments.summary.c_str(),
                         arguments.body.c_str(), &actions, &hints, arguments.expire_timeout);
}

}  // namespace platform::un
