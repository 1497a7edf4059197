#pragma once
// The notification backend on the session D-Bus: org.freedesktop.Notifications through GDBus,
// on a thread of its own (a GMainContext with a GMainLoop), started at first use. The bus
// connection is private to the backend and made on that thread; it is made again after the bus
// went away. The server's capabilities are read once per connection.
//
// Signals are accepted only from the bus name that currently owns org.freedesktop.Notifications.

#include <memory>

#include "platform/user_notifications/notification_backend.hpp"
#include "platform/user_notifications/notify_arguments.hpp"

namespace platform::un {

struct DbusBackendOptions {
    std::string app_icon;                      // see NotifyContext
    std::optional<std::string> desktop_entry;  // see NotifyContext
    int call_timeout_ms = 10000;               // every call to the bus has this time limit
};

// Destroying the backend stops and joins its thread.
std::unique_ptr<NotificationBackend> make_dbus_notification_backend(DbusBackendOptions options);

// The text for "no session bus": "无法连接到 D-Bus 会话总线：" followed by GLib's message.
std::string session_bus_error_text(std::string_view detail);

}  // namespace platform::un
