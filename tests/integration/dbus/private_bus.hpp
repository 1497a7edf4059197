#pragma once
// A private session bus for one test, an optional dbusmock notification daemon on it, and a
// connection of the test's own to read the daemon's call log and make it emit signals.

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbus_test {

// A child process, stopped (SIGTERM, then SIGKILL) and reaped when the owner goes.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess() { stop(); }
    void stop();

  private:
    pid_t pid_ = -1;
};

class PrivateBus {
  public:
    // Starts dbus-daemon and points DBUS_SESSION_BUS_ADDRESS at it.
    PrivateBus();
    ~PrivateBus();

    const std::string& address() const { return address_; }

    // Starts the notification daemon mock with these capabilities and waits until it owns
    // org.freedesktop.Notifications.
    void start_notification_daemon(std::string_view capabilities);

    // The mock's recorded calls of `method`, each as its argument tuple.
    std::vector<GVariant*> calls_of(std::string_view method);  // caller unrefs
    // Makes the mock emit a signal of org.freedesktop.Notifications.
    void mock_emit(std::string_view name, std::string_view signature, GVariant* args_tuple);
    // Emits the same signal from the test's own connection, which does not own the name.
    void emit_as_impostor(std::string_view name, GVariant* args_tuple);

  private:
    GVariant* call_mock(const char* method, GVariant* parameters);

    ChildProcess daemon_;
    ChildProcess mock_;
    std::string address_;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace dbus_test
