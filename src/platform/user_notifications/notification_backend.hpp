#pragma once
// What the notification centre needs from a notification server. The D-Bus backend talks to
// org.freedesktop.Notifications; tests substitute their own.
//
// Threading: a backend owns one thread. `run` queues work onto it; every other member is called
// only on that thread, and every callback and signal arrives there too.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace platform::un {

// What one notification shows; the backend turns it into a Notify call.
struct NotificationPayload {
    std::string title;
    std::string body;
    bool play_sound = false;
    std::uint32_t replaces_id = 0;  // 0: a new notification
};

// NotificationClosed reasons of the freedesktop notification spec.
enum class CloseReason : std::uint32_t {
    Expired = 1,
    DismissedByUser = 2,
    ClosedByCall = 3,
    Undefined = 4,
};

struct NotificationSignals {
    // ActionInvoked(id, action_key) from the notification server.
    std::function<void(std::uint32_t id, std::string_view action_key)> action_invoked;
    // NotificationClosed(id, reason) from the notification server.
    std::function<void(std::uint32_t id, std::uint32_t reason)> closed;
};

class NotificationBackend {
  public:
    virtual ~NotificationBackend() = default;

    // Queues `work` onto the backend's thread (starting it at first use). Any thread.
    virtual void run(std::function<void()> work) = 0;

    // Where signals go; set once, before the first `probe_server` or `notify`.
    virtual void set_signals(NotificationSignals signals) = 0;

    // Asks whether a notification server answers. The error is a text for the user.
    virtual void probe_server(std::function<void(std::expected<void, std::string>)> done) = 0;

    // Shows a notification; answers the server's id for it, or the error's text.
    virtual void notify(const NotificationPayload& payload,
                        std::function<void(std::expected<std::uint32_t, std::string>)> done) = 0;
};

}  // namespace platform::un
