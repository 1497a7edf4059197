// A session bus of the test's own, with python3-dbusmock's notification daemon
// on it when the test asks for one, and a connection of the test's own to read
// the daemon's call log and to make it emit signals.
//
// The bus activates nothing on demand: a desktop's notification server that
// ships a D-Bus activation file (dunst does) would otherwise be started by the
// first Notify call, and a test of "no server on the bus" would see one.
//
// Use from the test's main thread; starting and stopping change the
// environment of the whole process.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/child.hpp"

namespace test_support {

// One Notify call as the server received it.
struct NotifyCall {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
};

class PrivateBus {
  public:
    // Starts dbus-daemon in a temporary folder of its own and points
    // DBUS_SESSION_BUS_ADDRESS at it until the bus goes. The text says what
    // went wrong otherwise.
    static std::expected<std::unique_ptr<PrivateBus>, std::string> start();
    // Stops the mock and the daemon, removes the folder and puts back the
    // DBUS_SESSION_BUS_ADDRESS there was before.
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

    // Starts the notification daemon mock advertising `capabilities` (e.g.
    // "actions body") and waits until it owns org.freedesktop.Notifications.
    std::expected<void, std::string> start_notification_daemon(std::string_view capabilities);

    // The mock's recorded calls of `method`, each as a tuple of its arguments;
    // the caller unrefs them. A failed read is reported as a test failure.
    std::vector<GVariant*> calls_of(std::string_view method);
    // The recorded Notify calls, read into their fields.
    std::vector<NotifyCall> notify_calls();

    // Makes the mock emit a signal of org.freedesktop.Notifications, as the
    // server does when the user clicks or closes; takes the floating tuple.
    void mock_emit(std::string_view name, std::string_view signature, GVariant* args_tuple);
    // Emits the same signal from the test's own connection, which does not own
    // the name.
    void emit_as_impostor(std::string_view name, GVariant* args_tuple);

  private:
    PrivateBus() = default;
    std::optional<GVariant*> call_mock(const char* method, GVariant* parameters);

    std::string folder_;
    bool exported_ = false;
    std::optional<std::string> earlier_address_;
    std::optional<platform::Child> daemon_;
    std::optional<platform::Child> mock_;
    std::string address_;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace test_support
