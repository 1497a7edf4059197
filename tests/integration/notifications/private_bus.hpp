// A session bus of the test's own with python3-dbusmock's notification daemon
// on it, so that notifications go to a server the test can read and click.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/child.hpp"

namespace notification_tests {

// One Notify call as the server received it.
struct NotifyCall {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
};

class PrivateSessionBus {
  public:
    // Starts dbus-daemon and the mock daemon and waits until the mock owns
    // org.freedesktop.Notifications. The text says what is missing otherwise.
    static std::expected<std::unique_ptr<PrivateSessionBus>, std::string> start();
    // Kills and reaps both processes.
    ~PrivateSessionBus();

    const std::string& address() const { return address_; }

    std::vector<NotifyCall> notify_calls();
    // The server's ActionInvoked signal, as when the user clicks.
    void emit_action_invoked(std::uint32_t id, const std::string& action);

  private:
    PrivateSessionBus() = default;

    std::string address_;
    std::optional<platform::Child> daemon_;
    std::optional<platform::Child> mock_;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace notification_tests
